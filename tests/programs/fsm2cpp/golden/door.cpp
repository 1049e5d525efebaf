/*
 * Runs a door through Closed, Opened, Locked and Jammed by giving each state its own event
 * handlers. An accepted event first stores the next state in the Door and then calls the door's
 * actions in order. An event that the state does not override ends in DoorState, which passes its
 * name and the state's name to FSMError.
 */
#include "door.h"
// Inside a string literal the comment marks are plain text.
static char _versID[] = "version 1.4 /* kept in the version text */";
void DoorState::unlock(Door& s)
  {s.FSMError("unlock", s.GetState().StateName());}
void DoorState::close(Door& s)
  {s.FSMError("close", s.GetState().StateName());}
void DoorState::knock(Door& s)
  {s.FSMError("knock", s.GetState().StateName());}
void DoorState::open(Door& s)
  {s.FSMError("open", s.GetState().StateName());}
void DoorState::lock(Door& s)
  {s.FSMError("lock", s.GetState().StateName());}
// DoorState is the Door's friend, so this is how derived states reach its private SetState.
void DoorState::SetState( Door &c, DoorState &s ) {
	c.SetState( s );
}
void DoorState::ActionringBell( Door &c ) {
	c.ringBell();
}
void DoorState::ActionstartMotor( Door &c ) {
	c.startMotor();
}
void DoorState::ActionreleaseLatch( Door &c ) {
	c.releaseLatch();
}
void DoorState::ActionthrowBolt( Door &c ) {
	c.throwBolt();
}
// Jammed overrides no event, so all five are reported by DoorState's handlers.
DoorJammedState *DoorJammedState::instance_ = 0;
DoorJammedState *DoorJammedState::instance() {
	static DoorJammedState *const theInstance = new DoorJammedState();
	return theInstance;
}
DoorLockedState *DoorLockedState::instance_ = 0;
DoorLockedState *DoorLockedState::instance() {
	static DoorLockedState *const theInstance = new DoorLockedState();
	return theInstance;
}
// Staying in Locked without an action still matters: without this override a knock would be
// reported through FSMError.
void DoorLockedState::knock(Door& c) {
	SetState( c, *DoorLockedState::instance() );
}
void DoorLockedState::unlock(Door& c) {
	SetState( c, *DoorClosedState::instance() );
}
DoorOpenedState *DoorOpenedState::instance_ = 0;
DoorOpenedState *DoorOpenedState::instance() {
	static DoorOpenedState *const theInstance = new DoorOpenedState();
	return theInstance;
}
void DoorOpenedState::close(Door& c) {
	SetState( c, *DoorClosedState::instance() );
	ActionstartMotor( c );
}
DoorClosedState *DoorClosedState::instance_ = 0;
DoorClosedState *DoorClosedState::instance() {
	static DoorClosedState *const theInstance = new DoorClosedState();
	return theInstance;
}
void DoorClosedState::knock(Door& c) {
	SetState( c, *DoorClosedState::instance() );
	ActionringBell( c );
}
// By the time the latch is released the door already counts as Opened; the motor starts after the
// latch and the bell comes last.
void DoorClosedState::open(Door& c) {
	SetState( c, *DoorOpenedState::instance() );
	ActionreleaseLatch( c );
	ActionstartMotor( c );
	ActionringBell( c );
}
void DoorClosedState::lock(Door& c) {
	SetState( c, *DoorLockedState::instance() );
	ActionthrowBolt( c );
}
