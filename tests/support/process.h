// Runs a program as a separate process, with given bytes on its standard input, in a directory
// of its own, and collects everything it leaves behind.
#pragma once

#include <map>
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
};

RunResult runProgram(const std::string& program, const std::string& input,
                     const RunOptions& options = {});

// The files in a directory, by name, with their contents.
std::map<std::string, std::string> readFiles(const std::string& directory);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& contents);

// The built compilers, as CMake tells the tests.
std::string fsm2cppPath();
