// What every program of the project does first, and the one way the process ends.
#pragma once

namespace fsm2cpp {

// Makes sure descriptors 0, 1 and 2 are open, so that no file the program creates can take the
// place of a standard stream. What is written to a stream that was closed is lost, and the
// program carries on as fsm2cpp does.
void ensureStandardStreams();

// The same for a program whose product is what it writes to standard output (a filter): a
// standard output that was closed takes every write as a failure (EBADF), which the program
// reports, instead of losing its product and ending with success.
void ensureStandardStreamsOfFilter();

// Makes every failed allocation end the process with "out of dynamic memory".
void installOutOfMemoryHandler();

// Ignores SIGPIPE and SIGXFSZ, so that a closed standard output or a file-size limit shows as a
// failed write instead of killing the process.
void ignoreOutputSignals();

// Ends the process with the given status after flushing every open stream.
[[noreturn]] void exitProgram(int status);

} // namespace fsm2cpp
