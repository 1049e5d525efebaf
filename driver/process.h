// What every program of the project does first, and the one way the process ends.
#pragma once

namespace fsm2cpp {

// Makes sure descriptors 0, 1 and 2 are open, so that no file the program creates can take the
// place of a standard stream.
void ensureStandardStreams();

// Makes every failed allocation end the process with "out of dynamic memory".
void installOutOfMemoryHandler();

// Ignores SIGPIPE and SIGXFSZ, so that a closed standard output or a file-size limit shows as a
// failed write instead of killing the process.
void ignoreOutputSignals();

// Ends the process with the given status after flushing every open stream.
[[noreturn]] void exitProgram(int status);

} // namespace fsm2cpp
