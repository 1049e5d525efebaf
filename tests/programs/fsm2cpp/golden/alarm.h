/*
 * Declares an alarm whose public event methods forward to a current state object, passing the
 * alarm itself along. AlarmState supplies a default for each event, and the derived classes
 * override those that they accept. Grouping states under Armed and Triggered lets them share
 * handlers by inheritance. A handler changes the state through AlarmState::SetState, which the
 * friend declaration admits to the alarm's private pointer.
 */
#ifndef _H_Alarm
#define _H_Alarm
#include <stddef.h>
#include "panel.h"
class Alarm;

class AlarmState {
public:

  // Left pure, this keeps AlarmState, AlarmArmedState and AlarmTriggeredState abstract; only
  // states with a name can be instantiated.
  virtual const char* StateName() const = 0;
  virtual void panic(Alarm& s);
  virtual void silence(Alarm& s);
  virtual void sense(Alarm& s);
  virtual void expire(Alarm& s);
  virtual void disarm(Alarm& s);
  virtual void test(Alarm& s);
  virtual void arm(Alarm& s);
protected:
	void SetState( Alarm &c, AlarmState &s );
	void ActionlogEvent( Alarm &c );
	void ActionstartSiren( Alarm &c );
	void ActionstopSiren( Alarm &c );
	void ActionstopTimer( Alarm &c );
	void Actionbeep( Alarm &c );
	void ActionstartTimer( Alarm &c );
};

// Gives its substates one common disarm handler, unless a substate overrides it.
class AlarmArmedState : public AlarmState {
public:
  virtual void disarm(Alarm&);
};

class AlarmTriggeredState : public AlarmArmedState {
public:
  virtual void silence(Alarm&);
};

// Inherits silence from Triggered and disarm from Armed, and adds only expire.
class AlarmRingingState : public AlarmTriggeredState {
public:
  virtual const char* StateName() const
  {return("Ringing");};
  virtual void expire(Alarm&);
	static AlarmRingingState * instance();
protected:
	// Being protected, this leaves instance() as the way for outside code to obtain the object.
	AlarmRingingState(){};  // ctor
private:
	static AlarmRingingState *instance_;
};

class AlarmWatchingState : public AlarmArmedState {
public:
  virtual const char* StateName() const
  {return("Watching");};
  virtual void test(Alarm&);
  virtual void sense(Alarm&);
	static AlarmWatchingState * instance();
protected:
	AlarmWatchingState(){};  // ctor
private:
	static AlarmWatchingState *instance_;
};

class AlarmExitingState : public AlarmArmedState {
public:
  virtual const char* StateName() const
  {return("Exiting");};
  virtual void expire(Alarm&);
	static AlarmExitingState * instance();
protected:
	AlarmExitingState(){};  // ctor
private:
	static AlarmExitingState *instance_;
};

class AlarmIdleState : public AlarmState {
public:
  virtual const char* StateName() const
  {return("Idle");};
  virtual void panic(Alarm&);
  virtual void test(Alarm&);
  virtual void arm(Alarm&);
	static AlarmIdleState * instance();
protected:
	AlarmIdleState(){};  // ctor
private:
	static AlarmIdleState *instance_;
};
class Alarm : public AlarmPanel {
  public:
	friend class AlarmState;
  // The handler may replace itsState while it runs. That is harmless here because the old state
  // object is not destroyed.
  void panic() {itsState->panic(*this);}
  void silence() {itsState->silence(*this);}
  void sense() {itsState->sense(*this);}
  void expire() {itsState->expire(*this);}
  void disarm() {itsState->disarm(*this);}
  void test() {itsState->test(*this);}
  void arm() {itsState->arm(*this);}
	const AlarmState& GetState() const {return *itsState;};
	 Alarm(): itsState( AlarmIdleState::instance() ){}   // ctor
	~Alarm() {
	}
  private:
    // Points to a shared state that the alarm does not own. It is set in the constructor and
    // afterwards only from a reference.
    AlarmState* itsState;
	void SetState( AlarmState& theState ) { itsState = &theState; }
};
#endif
