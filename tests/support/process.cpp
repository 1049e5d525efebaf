#include "support/process.h"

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
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TemporaryDirectory::TemporaryDirectory() {
    std::string pattern = (fs::temp_directory_path() / "fsm2cpp-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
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
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
}

[[noreturn]] void runChild(const std::string& program, const RunOptions& options,
                           const std::string& directory, int input[2], int output[2],
                           int error[2]) {
    if (options.closeStandardInput)
        close(0);
    else
        dup2(input[0], 0);
    if (options.closeStandardOutput) {
        close(1);
    } else if (!options.standardOutputPath.empty()) {
        int fd = open(options.standardOutputPath.c_str(), O_WRONLY);
        dup2(fd, 1);
    } else {
        dup2(output[1], 1);
    }
    dup2(error[1], 2);
    if (chdir(directory.c_str()) != 0)
        _exit(127);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : options.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

} // namespace

RunResult runProgram(const std::string& program, const std::string& input,
                     const RunOptions& options) {
    std::unique_ptr<TemporaryDirectory> ownDirectory;
    std::string directory = options.directory;
    if (directory.empty()) {
        ownDirectory = std::make_unique<TemporaryDirectory>();
        directory = ownDirectory->path();
    }

    int inputPipe[2], outputPipe[2], errorPipe[2];
    makePipe(inputPipe);
    makePipe(outputPipe);
    makePipe(errorPipe);
    signal(SIGPIPE, SIG_IGN);

    pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0)
        runChild(program, options, directory, inputPipe, outputPipe, errorPipe);

    close(inputPipe[0]);
    close(outputPipe[1]);
    close(errorPipe[1]);
    fcntl(inputPipe[1], F_SETFL, O_NONBLOCK);

    RunResult result;
    std::size_t written = 0;
    int inputEnd = inputPipe[1];
    if (input.empty()) {
        close(inputEnd);
        inputEnd = -1;
    }
    int openReaders = 2;
    while (openReaders > 0 || inputEnd >= 0) {
        pollfd fds[3] = {
            {outputPipe[0], POLLIN, 0}, {errorPipe[0], POLLIN, 0}, {inputEnd, POLLOUT, 0}};
        if (poll(fds, inputEnd >= 0 ? 3 : 2, -1) < 0 && errno != EINTR)
            break;
        if (inputEnd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t count = write(inputEnd, input.data() + written, input.size() - written);
            if (count > 0)
                written += static_cast<std::size_t>(count);
            if ((count < 0 && errno != EAGAIN) || written == input.size()) {
                close(inputEnd);
                inputEnd = -1;
            }
        }
        std::string* sinks[2] = {&result.standardOutput, &result.standardError};
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char chunk[65536];
            ssize_t count = read(fds[i].fd, chunk, sizeof chunk);
            if (count > 0) {
                sinks[i]->append(chunk, static_cast<std::size_t>(count));
            } else {
                close(fds[i].fd);
                (i == 0 ? outputPipe[0] : errorPipe[0]) = -1;
                --openReaders;
            }
        }
    }
    if (inputEnd >= 0)
        close(inputEnd);

    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    result.files = readFiles(directory);
    return result;
}
