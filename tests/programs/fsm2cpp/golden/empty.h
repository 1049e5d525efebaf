/*
 * Holds the expected header for a description without machine name, context or states; the
 * constructor therefore names the base State.
 */
#ifndef _H_
#define _H_
#include <stddef.h>
class ;

class State {
public:

  virtual const char* StateName() const = 0;
protected:
	void SetState(  &c, State &s );
};
class  : public  {
  public:
	friend class State;
	const State& GetState() const {return *itsState;};
	 (): itsState( State::instance() ){}   // ctor
	~() {
	}
  private:
    State* itsState;
	void SetState( State& theState ) { itsState = &theState; }
};
#endif
