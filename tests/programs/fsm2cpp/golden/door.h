/*
 * Declares a door that delegates its five events to one of four shared state objects. Each event
 * method on Door calls the same-named virtual on the current state with the door as argument. The
 * handler can then switch that door to another state without affecting other doors. All states
 * derive directly from DoorState, so an event a state leaves out falls to the base version.
 */
#ifndef _H_Door
#define _H_Door
#include <stddef.h>
#include "motor.h"
#include "doorctl.h"
class Door;

class DoorState {
public:

  virtual const char* StateName() const = 0;
  virtual void unlock(Door& s);
  virtual void close(Door& s);
  virtual void knock(Door& s);
  virtual void open(Door& s);
  virtual void lock(Door& s);
protected:
	void SetState( Door &c, DoorState &s );
	void ActionringBell( Door &c );
	void ActionstartMotor( Door &c );
	void ActionreleaseLatch( Door &c );
	void ActionthrowBolt( Door &c );
};

// Adds a name but no handlers, so it relies on DoorState for every event.
class DoorJammedState : public DoorState {
public:
  virtual const char* StateName() const
  {return("Jammed");};
	static DoorJammedState * instance();
protected:
	DoorJammedState(){};  // ctor
private:
	static DoorJammedState *instance_;
};

class DoorLockedState : public DoorState {
public:
  virtual const char* StateName() const
  {return("Locked");};
  virtual void knock(Door&);
  virtual void unlock(Door&);
	static DoorLockedState * instance();
protected:
	DoorLockedState(){};  // ctor
private:
	static DoorLockedState *instance_;
};

class DoorOpenedState : public DoorState {
public:
  virtual const char* StateName() const
  {return("Opened");};
  virtual void close(Door&);
	static DoorOpenedState * instance();
protected:
	DoorOpenedState(){};  // ctor
private:
	static DoorOpenedState *instance_;
};

// Accepts knock, open and lock; unlock and close fall through to DoorState.
class DoorClosedState : public DoorState {
public:
  virtual const char* StateName() const
  {return("Closed");};
  virtual void knock(Door&);
  virtual void open(Door&);
  virtual void lock(Door&);
	static DoorClosedState * instance();
protected:
	DoorClosedState(){};  // ctor
private:
	static DoorClosedState *instance_;
};
class Door : public DoorControl {
  public:
	// Lets DoorState's helper call the private SetState; the derived states gain no access of
	// their own.
	friend class DoorState;
  void unlock() {itsState->unlock(*this);}
  void close() {itsState->close(*this);}
  void knock() {itsState->knock(*this);}
  void open() {itsState->open(*this);}
  void lock() {itsState->lock(*this);}
	const DoorState& GetState() const {return *itsState;};
	 // Each new door starts Closed, and the shared instance is created here if no one has asked
	 // for it yet.
	 Door(): itsState( DoorClosedState::instance() ){}   // ctor
	// Deletes nothing, since other doors may point to the same state.
	~Door() {
	}
  private:
    DoorState* itsState;
	void SetState( DoorState& theState ) { itsState = &theState; }
};
#endif
