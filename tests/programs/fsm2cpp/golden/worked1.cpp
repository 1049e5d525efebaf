/*
 * Moves a door between Closed and Opened. Each state accepts one event and the other is reported
 * by DoorState through FSMError, so opening an Opened door changes no state here.
 */
#include "door.h"
static char _versID[] = "No Version.";
void DoorState::close(Door& s)
  {s.FSMError("close", s.GetState().StateName());}
void DoorState::open(Door& s)
  {s.FSMError("open", s.GetState().StateName());}
void DoorState::SetState( Door &c, DoorState &s ) {
	c.SetState( s );
}
void DoorState::ActionringBell( Door &c ) {
	c.ringBell();
}
void DoorState::ActionstartMotor( Door &c ) {
	c.startMotor();
}
DoorOpenedState *DoorOpenedState::instance_ = 0;
DoorOpenedState *DoorOpenedState::instance() {
	static DoorOpenedState *const theInstance = new DoorOpenedState();
	return theInstance;
}
void DoorOpenedState::close(Door& c) {
	// The door is Closed before the motor starts and the bell rings, so both actions run with the
	// new state in place.
	SetState( c, *DoorClosedState::instance() );
	ActionstartMotor( c );
	ActionringBell( c );
}
DoorClosedState *DoorClosedState::instance_ = 0;
DoorClosedState *DoorClosedState::instance() {
	static DoorClosedState *const theInstance = new DoorClosedState();
	return theInstance;
}
void DoorClosedState::open(Door& c) {
	SetState( c, *DoorOpenedState::instance() );
	ActionstartMotor( c );
}
