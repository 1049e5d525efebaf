// Runs a program as a separate process, with given bytes on its standard input, in a directory
// of its own, and collects everything it leaves behind.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

// A fresh directory under the system's temporary directory, removed with its contents.
class TemporaryDirectory {
  public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

struct RunResult {
    std::string standardOutput;
    std::string standardError;
    int exitStatus = -1; // the status passed to exit, or -1 when a signal ended the process
    int signal = 0;      // the signal that ended the process, or 0
    std::map<std::string, std::string> files; // every file in the directory after the run
};

struct RunOptions {
    std::vector<std::string> arguments;
    std::string directory; // where the program runs; a fresh temporary directory when empty
    bool closeStandardInput = false; // start with descriptor 0 closed instead of a pipe
    bool closeStandardOutput = false;
    std::string standardOutputPath; // when set, standard output goes to this file instead
    // Close the reading end of the standard output pipe before the program starts, as a reader
    // that goes away does; the program's writes there then fail.
    bool standardOutputReaderGone = false;
    int standardInputDescriptor = -1; // when set, standard input is this descriptor, not a pipe
};

// The path of the program found in a directory of PATH, or empty when none holds it.
std::string programOnPath(const std::string& name);

RunResult runProgram(const std::string& program, const std::string& input,
                     const RunOptions& options = {});

// Runs the program from a shell command line in which "$0" is the program: for the limits,
// redirections and users that a case sets up before the program starts.
RunResult runFromShell(const std::string& program, const std::string& commandLine,
                       const std::string& input, RunOptions options = {});

// A program started with a pipe on its standard input, fed piece by piece by the test.
class StartedProgram {
  public:
    StartedProgram(const std::string& program, const RunOptions& options = {});
    ~StartedProgram(); // ends the program if it still runs
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    void write(const std::string& bytes);
    bool running();
    // The files in the program's directory now.
    std::map<std::string, std::string> files() const;
    // Closes standard input, waits for the program to end and collects what it left.
    RunResult finish();

  private:
    std::unique_ptr<TemporaryDirectory> ownDirectory_;
    std::string directory_;
    int pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int error_ = -1;
    bool ended_ = false;
    int status_ = 0;
};

// A stream socket from which reads return the bytes and then fail with ECONNRESET, as when the
// sender closes the connection without reading what it was sent. The caller closes it.
int descriptorFailingAfter(const std::string& bytes);

// The files in a directory, by name, with their contents.
std::map<std::string, std::string> readFiles(const std::string& directory);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& contents);

// The built compilers, as CMake tells the tests.
std::string fsm2cppPath();
