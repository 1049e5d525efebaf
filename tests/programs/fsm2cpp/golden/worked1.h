/*
 * Declares a two-state door that forwards open and close to its current state object. Opened
 * overrides only close and Closed only open; the remaining event in each falls to DoorState's
 * version.
 */
#ifndef _H_Door
#define _H_Door
#include <stddef.h>
#include "doorctl.h"
class Door;

class DoorState {
public:

  virtual const char* StateName() const = 0;
  virtual void close(Door& s);
  virtual void open(Door& s);
protected:
	void SetState( Door &c, DoorState &s );
	void ActionringBell( Door &c );
	void ActionstartMotor( Door &c );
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

class DoorClosedState : public DoorState {
public:
  virtual const char* StateName() const
  {return("Closed");};
  virtual void open(Door&);
	static DoorClosedState * instance();
protected:
	// Protected, so other code obtains the one shared object through instance().
	DoorClosedState(){};  // ctor
private:
	static DoorClosedState *instance_;
};
class Door : public DoorControl {
  public:
	friend class DoorState;
  void close() {itsState->close(*this);}
  void open() {itsState->open(*this);}
	const DoorState& GetState() const {return *itsState;};
	 // The door starts Closed, where open is the event it accepts.
	 Door(): itsState( DoorClosedState::instance() ){}   // ctor
	~Door() {
	}
  private:
    DoorState* itsState;
	void SetState( DoorState& theState ) { itsState = &theState; }
};
#endif
