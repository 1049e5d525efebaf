/*
 * Declares a lamp that passes its one event to the current state, On or Off. The state gets the
 * lamp by reference, so the shared state objects need no data about any particular lamp.
 */
#ifndef _H_Lamp
#define _H_Lamp
#include <stddef.h>
class Lamp;

class LampState {
public:

  virtual const char* StateName() const = 0;
  virtual void switch(Lamp& s);
protected:
	void SetState( Lamp &c, LampState &s );
	void ActionturnOff( Lamp &c );
	void ActionturnOn( Lamp &c );
};

class LampOnState : public LampState {
public:
  virtual const char* StateName() const
  {return("On");};
  virtual void switch(Lamp&);
	static LampOnState * instance();
protected:
	LampOnState(){};  // ctor
private:
	static LampOnState *instance_;
};

class LampOffState : public LampState {
public:
  virtual const char* StateName() const
  {return("Off");};
  virtual void switch(Lamp&);
	static LampOffState * instance();
protected:
	LampOffState(){};  // ctor
private:
	static LampOffState *instance_;
};
class Lamp : public LampBase {
  public:
	friend class LampState;
  void switch() {itsState->switch(*this);}
	const LampState& GetState() const {return *itsState;};
	 // A new lamp starts in Off, so its first event leads to On.
	 Lamp(): itsState( LampOffState::instance() ){}   // ctor
	~Lamp() {
	}
  private:
    // Not owned: lamps in the same state all point to the same object.
    LampState* itsState;
	void SetState( LampState& theState ) { itsState = &theState; }
};
#endif
