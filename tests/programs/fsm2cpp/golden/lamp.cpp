/*
 * Toggles a lamp between On and Off with a single event, each state's handler selecting the other
 * state and then running the matching action. Both states override the event, so the reporting
 * version in LampState serves only a state that does not.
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
	static LampOnState *const theInstance = new LampOnState();
	return theInstance;
}
void LampOnState::switch(Lamp& c) {
	SetState( c, *LampOffState::instance() );
	ActionturnOff( c );
}
LampOffState *LampOffState::instance_ = 0;
LampOffState *LampOffState::instance() {
	static LampOffState *const theInstance = new LampOffState();
	return theInstance;
}
void LampOffState::switch(Lamp& c) {
	SetState( c, *LampOnState::instance() );
	ActionturnOn( c );
}
