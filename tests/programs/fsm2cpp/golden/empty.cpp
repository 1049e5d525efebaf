/*
 * Holds the expected text for a machine without name or events.
 */
#include ".h"
static char _versID[] = "No Version.";
void State::SetState(  &c, State &s ) {
	c.SetState( s );
}
