/*
 * Handles each alarm event in the current state object and chooses the state that follows. An
 * event goes to the nearest override in the state's class chain, or else to AlarmState, which
 * reports it through FSMError. Overrides set the next state first and then run their actions, both
 * through AlarmState's protected helpers. The state objects are shared by all Alarm objects, so
 * whatever differs between alarms has to live in the Alarm passed in.
 */
#include "alarm.h"
static char _versID[] = "Version 0.9 beta";
// Reached when no class in the state's chain overrides the event. A panic while Watching, for
// example, reports "panic" and "Watching", and this body changes no state.
void AlarmState::panic(Alarm& s)
  {s.FSMError("panic", s.GetState().StateName());}
void AlarmState::silence(Alarm& s)
  {s.FSMError("silence", s.GetState().StateName());}
void AlarmState::sense(Alarm& s)
  {s.FSMError("sense", s.GetState().StateName());}
void AlarmState::expire(Alarm& s)
  {s.FSMError("expire", s.GetState().StateName());}
void AlarmState::disarm(Alarm& s)
  {s.FSMError("disarm", s.GetState().StateName());}
void AlarmState::test(Alarm& s)
  {s.FSMError("test", s.GetState().StateName());}
void AlarmState::arm(Alarm& s)
  {s.FSMError("arm", s.GetState().StateName());}
// Alarm::SetState is private and Alarm befriends only AlarmState. Friendship is not inherited, so
// derived states must go through this helper.
void AlarmState::SetState( Alarm &c, AlarmState &s ) {
	c.SetState( s );
}
void AlarmState::ActionlogEvent( Alarm &c ) {
	c.logEvent();
}
void AlarmState::ActionstartSiren( Alarm &c ) {
	c.startSiren();
}
void AlarmState::ActionstopSiren( Alarm &c ) {
	c.stopSiren();
}
void AlarmState::ActionstopTimer( Alarm &c ) {
	c.stopTimer();
}
void AlarmState::Actionbeep( Alarm &c ) {
	c.beep();
}
void AlarmState::ActionstartTimer( Alarm &c ) {
	c.startTimer();
}
// Ringing, Watching and Exiting all inherit this, so disarming any of them leads to Idle and stops
// both timer and siren.
void AlarmArmedState::disarm(Alarm& c) {
	SetState( c, *AlarmIdleState::instance() );
	ActionstopTimer( c );
	ActionstopSiren( c );
}
void AlarmTriggeredState::silence(Alarm& c) {
	SetState( c, *AlarmWatchingState::instance() );
	ActionstopSiren( c );
}
AlarmRingingState *AlarmRingingState::instance_ = 0;
AlarmRingingState *AlarmRingingState::instance() {
	// The local static is built on the first call and never deleted, so a state pointer held by an
	// Alarm stays valid.
	static AlarmRingingState *const theInstance = new AlarmRingingState();
	return theInstance;
}
void AlarmRingingState::expire(Alarm& c) {
	// A transition to the same state still replaces the pointer and runs its action.
	SetState( c, *AlarmRingingState::instance() );
	Actionbeep( c );
}
AlarmWatchingState *AlarmWatchingState::instance_ = 0;
AlarmWatchingState *AlarmWatchingState::instance() {
	static AlarmWatchingState *const theInstance = new AlarmWatchingState();
	return theInstance;
}
void AlarmWatchingState::test(Alarm& c) {
	SetState( c, *AlarmWatchingState::instance() );
	Actionbeep( c );
}
void AlarmWatchingState::sense(Alarm& c) {
	// The state changes before the actions, so GetState() called from startSiren or logEvent
	// already returns Ringing.
	SetState( c, *AlarmRingingState::instance() );
	ActionstartSiren( c );
	ActionlogEvent( c );
}
AlarmExitingState *AlarmExitingState::instance_ = 0;
AlarmExitingState *AlarmExitingState::instance() {
	static AlarmExitingState *const theInstance = new AlarmExitingState();
	return theInstance;
}
void AlarmExitingState::expire(Alarm& c) {
	SetState( c, *AlarmWatchingState::instance() );
}
AlarmIdleState *AlarmIdleState::instance_ = 0;
AlarmIdleState *AlarmIdleState::instance() {
	static AlarmIdleState *const theInstance = new AlarmIdleState();
	return theInstance;
}
void AlarmIdleState::panic(Alarm& c) {
	SetState( c, *AlarmRingingState::instance() );
	ActionstartSiren( c );
}
void AlarmIdleState::test(Alarm& c) {
	SetState( c, *AlarmIdleState::instance() );
	Actionbeep( c );
}
void AlarmIdleState::arm(Alarm& c) {
	SetState( c, *AlarmExitingState::instance() );
	ActionstartTimer( c );
}
