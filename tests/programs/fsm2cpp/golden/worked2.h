/*
 * Declares a door whose states share their power failure handling through a common super state.
 * Door forwards each event to the current state, and lookup climbs from the concrete state to
 * DoorPoweredState and then to DoorState.
 */
#ifndef _H_Door
#define _H_Door
#include <stddef.h>
class Door;

class DoorState {
public:

  virtual const char* StateName() const = 0;
  virtual void close(Door& s);
  virtual void open(Door& s);
  virtual void powerFail(Door& s);
protected:
	void SetState( Door &c, DoorState &s );
	void ActionstopMotor( Door &c );
};

// Overrides powerFail once for the states below it. It defines no StateName, so it stays abstract.
class DoorPoweredState : public DoorState {
public:
  virtual void powerFail(Door&);
};

// Also inherits the pure StateName and has no instance(), so no object of exactly this class can
// exist.
class DoorLockedState : public DoorPoweredState {
public:
};

class DoorOpenedState : public DoorPoweredState {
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

class DoorClosedState : public DoorPoweredState {
public:
  virtual const char* StateName() const
  {return("Closed");};
  virtual void open(Door&);
	static DoorClosedState * instance();
protected:
	DoorClosedState(){};  // ctor
private:
	static DoorClosedState *instance_;
};
class Door : public DoorControl {
  public:
	friend class DoorState;
  void close() {itsState->close(*this);}
  void open() {itsState->open(*this);}
  void powerFail() {itsState->powerFail(*this);}
	const DoorState& GetState() const {return *itsState;};
	 Door(): itsState( DoorClosedState::instance() ){}   // ctor
	~Door() {
	}
  private:
    DoorState* itsState;
	// Taking a reference keeps the pointer from being set to null.
	void SetState( DoorState& theState ) { itsState = &theState; }
};
#endif
