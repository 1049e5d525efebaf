// Line counting, diagnostics and the one way the process ends.
#pragma once

#include <cstdio>

// The current input line. The entry sets it to 1; only the scanner advances it.
extern int lineNumber;

// Where diagnostics about the description and echoed input characters go. The compiler keeps
// standard output; a program whose standard output carries other data may choose another stream.
extern std::FILE* messageStream;

// Writes "Line %d:%s\n" with the current line and the message to the message stream.
void reportError(const char* message);

// Ends the process with the given status after flushing every open stream.
[[noreturn]] void exitProgram(int status);

// Writes one line to the message stream and ends the process with status 1.
[[noreturn]] void fatalMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes one line to standard error and ends the process with status 1.
[[noreturn]] void fatalSystemError(const char* message);

// Makes sure descriptors 0, 1 and 2 are open, so that no file the program creates can take the
// place of a standard stream.
void ensureStandardStreams();

// Makes every failed allocation end the process with "out of dynamic memory".
void installOutOfMemoryHandler();
