/*
 * Forks and executes programs with their standard descriptors redirected, then gathers output,
 * status and files for the tests. runProgram and StartedProgram both go through startChild, which
 * hands the parent its ends of three pipes. runProgram feeds the input and drains both outputs in
 * one poll loop, while StartedProgram lets the test write in pieces and drains the outputs in
 * finish. A descriptor of -1 stands for a closed pipe: poll passes over negative descriptors, and
 * the loops end once all of theirs are -1.
 */
#include "support/process.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TemporaryDirectory::TemporaryDirectory() {
    std::string pattern = (fs::temp_directory_path() / "fsm2cpp-test-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so the pattern has to be a writable string.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    // With an error_code these calls report failure instead of throwing, which would end the
    // process if it left a destructor.
    std::error_code ignored;
    // A test may have made the directory read-only; make it writable again to remove it.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

std::map<std::string, std::string> readFiles(const std::string& directory) {
    std::map<std::string, std::string> files;
    // Lists the top level alone: a subdirectory becomes one entry marked "<not a file>", so a test
    // that compares the map still notices it.
    for (const auto& entry : fs::directory_iterator(directory)) {
        std::string name = entry.path().filename().string();
        files[name] = entry.is_regular_file() ? readFile(entry.path().string()) : "<not a file>";
    }
    return files;
}

std::string fsm2cppPath() {
    return FSM2CPP_BINARY;
}

namespace {

void makePipe(int ends[2]) {
    // O_CLOEXEC keeps the pipe ends out of the new program, except for the copies dup2 makes,
    // which lack the flag. Otherwise the child would hold the writing end of its own input and
    // never see it end.
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
}

// Appends what the pipe holds to the text; closes the pipe and sets it to -1 at its end.
void readAvailable(const pollfd& polled, int& pipe, std::string& text) {
    // After an interrupted poll revents is still 0, so no read is tried that could block. POLLHUP
    // counts as well, since a pipe whose writers have gone may report it without POLLIN.
    if (polled.fd < 0 || !(polled.revents & (POLLIN | POLLHUP | POLLERR)))
        return;
    char chunk[65536];
    ssize_t count = read(polled.fd, chunk, sizeof chunk);
    if (count > 0) {
        text.append(chunk, static_cast<std::size_t>(count));
    } else {
        close(pipe);
        pipe = -1;
    }
}

// The program's argument vector, made before the fork: a child of a threaded process must not
// allocate, since another thread may have held the allocator's lock when the fork copied it.
std::vector<char*> argumentVector(const std::string& program, const RunOptions& options) {
    std::vector<char*> argv;
    // The vector borrows the strings' storage, so program and options must outlive it.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : options.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Runs in the child between fork and exec, so it keeps to plain system calls and leaves by _exit,
// which skips the parent's exit handlers and buffered output.
[[noreturn]] void runChild(const std::string& program, char* const* argv, const RunOptions& options,
                           const std::string& directory, int input[2], int output[2],
                           int error[2]) {
    // A user's shell starts programs with these signals at their defaults; the test's own
    // settings must not hide how the program handles them.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    if (options.closeStandardInput)
        close(0);
    else if (options.standardInputDescriptor >= 0)
        dup2(options.standardInputDescriptor, 0);
    else
        dup2(input[0], 0);
    if (options.closeStandardOutput) {
        close(1);
    } else if (!options.standardOutputPath.empty()) {
        // Opened without O_CREAT, so the path must exist already. This comes before chdir, so a
        // relative path is resolved against the test's directory, not the program's.
        int fd = open(options.standardOutputPath.c_str(), O_WRONLY);
        dup2(fd, 1);
    } else {
        dup2(output[1], 1);
    }
    dup2(error[1], 2);
    if (chdir(directory.c_str()) != 0)
        _exit(127);
    // execv searches no PATH and returns only on failure; the child then ends with 127, as a shell
    // does for a command it cannot find.
    execv(program.c_str(), argv);
    _exit(127);
}

// Reads both pipes to their ends into the two texts.
void collectOutput(int& output, int& error, RunResult& result) {
    // Both pipes are polled together: reading one to its end first could wait forever on a program
    // blocked by the other, full one.
    while (output >= 0 || error >= 0) {
        pollfd fds[2] = {{output, POLLIN, 0}, {error, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        readAvailable(fds[0], output, result.standardOutput);
        readAvailable(fds[1], error, result.standardError);
    }
}

void recordStatus(int status, RunResult& result) {
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
}

// A started child and the parent's ends of its three pipes.
struct ChildEnds {
    pid_t pid;
    int input;
    int output;
    int error;
};

ChildEnds startChild(const std::string& program, const RunOptions& options,
                     const std::string& directory) {
    int inputPipe[2], outputPipe[2], errorPipe[2];
    makePipe(inputPipe);
    makePipe(outputPipe);
    makePipe(errorPipe);
    // A write to a program that has ended now fails with EPIPE instead of killing the tests. The
    // child inherits the ignored signal even through exec, hence the reset in runChild.
    signal(SIGPIPE, SIG_IGN);
    std::vector<char*> argv = argumentVector(program, options);
    pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0)
        runChild(program, argv.data(), options, directory, inputPipe, outputPipe, errorPipe);
    // The parent must drop the child's ends: while it held a writing end of an output pipe,
    // reading that pipe would never reach the end.
    close(inputPipe[0]);
    close(outputPipe[1]);
    close(errorPipe[1]);
    return {child, inputPipe[1], outputPipe[0], errorPipe[0]};
}

} // namespace

std::string programOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string directories = path != nullptr ? path : "";
    for (std::size_t start = 0; start <= directories.size();) {
        // A missing colon gives npos, which min turns into the string's length. For "/a:/bin" the
        // entries span 0 to 2 and 3 to 7, and then start is 8 and the loop ends.
        std::size_t end = std::min(directories.find(':', start), directories.size());
        std::string candidate = directories.substr(start, end - start) + "/" + name;
        // Empty entries are skipped rather than taken as the current directory.
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "";
}

RunResult runProgram(const std::string& program, const std::string& input,
                     const RunOptions& options) {
    // Lives until the return, so a directory made here is removed only after readFiles has copied
    // its contents. A directory given by the caller stays.
    std::unique_ptr<TemporaryDirectory> ownDirectory;
    std::string directory = options.directory;
    if (directory.empty()) {
        ownDirectory = std::make_unique<TemporaryDirectory>();
        directory = ownDirectory->path();
    }

    ChildEnds ends = startChild(program, options, directory);
    int output = ends.output;
    int error = ends.error;
    if (options.standardOutputReaderGone) {
        close(output);
        output = -1;
    }
    // A pipe reported writable may have room for only part of the input. A blocking write would
    // then wait for the program to read, while the program may be waiting for its output to be
    // drained.
    fcntl(ends.input, F_SETFL, O_NONBLOCK);

    RunResult result;
    std::size_t written = 0;
    int inputEnd = ends.input;
    // Closing at once gives a program without input an immediate end of file. With a descriptor of
    // the caller's, the input argument is not sent.
    if (input.empty() || options.standardInputDescriptor >= 0) {
        close(inputEnd);
        inputEnd = -1;
    }
    // Feed the input while reading both outputs, so that neither side waits on a full pipe.
    while (output >= 0 || error >= 0 || inputEnd >= 0) {
        pollfd fds[3] = {{output, POLLIN, 0}, {error, POLLIN, 0}, {inputEnd, POLLOUT, 0}};
        if (poll(fds, 3, -1) < 0 && errno != EINTR)
            break;
        if (inputEnd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t count = write(inputEnd, input.data() + written, input.size() - written);
            if (count > 0)
                written += static_cast<std::size_t>(count);
            // EAGAIN means a full pipe and is retried after the next poll. Other errors, such as
            // EPIPE from a program that stopped reading, end the feeding without failing the run.
            if ((count < 0 && errno != EAGAIN) || written == input.size()) {
                close(inputEnd);
                inputEnd = -1;
            }
        }
        readAvailable(fds[0], output, result.standardOutput);
        readAvailable(fds[1], error, result.standardError);
    }
    for (int descriptor : {inputEnd, output, error})
        if (descriptor >= 0)
            close(descriptor);

    int status = 0;
    waitpid(ends.pid, &status, 0);
    recordStatus(status, result);
    result.files = readFiles(directory);
    return result;
}

RunResult runFromShell(const std::string& program, const std::string& commandLine,
                       const std::string& input, RunOptions options) {
    // The shell takes the word after the command line as "$0". Arguments already in options are
    // replaced.
    options.arguments = {"-c", commandLine, program};
    return runProgram("/bin/sh", input, options);
}

StartedProgram::StartedProgram(const std::string& program, const RunOptions& options) {
    directory_ = options.directory;
    if (directory_.empty()) {
        ownDirectory_ = std::make_unique<TemporaryDirectory>();
        directory_ = ownDirectory_->path();
    }
    ChildEnds ends = startChild(program, options, directory_);
    pid_ = ends.pid;
    input_ = ends.input;
    output_ = ends.output;
    error_ = ends.error;
}

StartedProgram::~StartedProgram() {
    if (!ended_) {
        // Waiting after the kill reaps the child before ownDirectory_ removes its directory. The
        // ended_ guard matters because a reaped pid may belong to another process.
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
    }
    for (int descriptor : {input_, output_, error_})
        if (descriptor >= 0)
            close(descriptor);
}

void StartedProgram::write(const std::string& bytes) {
    std::size_t written = 0;
    while (input_ >= 0 && written < bytes.size()) {
        ssize_t count = ::write(input_, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno != EINTR)
            throw std::runtime_error("write to the program failed");
        if (count > 0)
            written += static_cast<std::size_t>(count);
    }
}

bool StartedProgram::running() {
    // waitpid hands over a child's status once, so it is kept in status_ for finish, and ended_
    // prevents a second wait.
    if (!ended_ && waitpid(pid_, &status_, WNOHANG) == pid_)
        ended_ = true;
    return !ended_;
}

std::map<std::string, std::string> StartedProgram::files() const {
    return readFiles(directory_);
}

RunResult StartedProgram::finish() {
    // Closing the input first lets a program that reads to the end of file finish; collectOutput
    // would otherwise wait for it without end.
    close(input_);
    input_ = -1;
    RunResult result;
    collectOutput(output_, error_, result);
    if (!ended_)
        waitpid(pid_, &status_, 0);
    ended_ = true;
    recordStatus(status_, result);
    result.files = files();
    return result;
}

int descriptorFailingAfter(const std::string& bytes) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error("socketpair failed");
    // Both writes fit in the socket's buffer. The byte left unread at the sending end makes its
    // close a reset, which the receiving end reports once it has handed over the bytes.
    bool sent = ::write(ends[1], bytes.data(), bytes.size()) == ssize_t(bytes.size()) &&
                ::write(ends[0], "x", 1) == 1;
    close(ends[1]);
    if (!sent) {
        close(ends[0]);
        throw std::runtime_error("write to the socket failed");
    }
    return ends[0];
}
