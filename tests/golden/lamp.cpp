/*
 * Toggles a lamp between On and Off with a single event: each state switches to the other and then
 * calls the action for the new state, turnOff or turnOn on the Lamp. The handler in LampState
 * reports an error, but both states override it.
 */
#include "lamp.h"
static char _versID[] = "No Version.";
void LampState::switch(Lamp& s)
  {s.FSMError("switch", s.GetState().StateName());}
void LampState::SetState( Lamp &c, LampState &s ) {
	c.SetState( s );
}
void LampState::ActionturnOff( Lamp &c ) {
	c.turnOff();
}
void LampState::ActionturnOn( Lamp &c ) {
	c.turnOn();
}
LampOnState *LampOnState::instance_ = 0;
LampOnState *LampOnState::instance() {
	if ( instance_ == 0 ) {
		instance_ = new LampOnState();
	}
	return instance_;
}
void LampOnState::switch(Lamp& c) {
	SetState( c, *LampOffState::instance() );
	ActionturnOff( c );
}
LampOffState *LampOffState::instance_ = 0;
LampOffState *LampOffState::instance() {
	if ( instance_ == 0 ) {
		instance_ = new LampOffState();
	}
	return instance_;
}
void LampOffState::switch(Lamp& c) {
	SetState( c, *LampOnState::instance() );
	ActionturnOn( c );
}
