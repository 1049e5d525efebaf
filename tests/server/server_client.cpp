/*
 * Runs the language server as a child process joined by two pipes and speaks JSON-RPC with it in
 * Content-Length frames. Bytes read gather in received_, from whose front receiveMessage cuts one
 * whole message at a time; request sets aside what comes before its answer, and nextMessage hands
 * that out first. status_ stays -2 until the child has been waited for, and holds its result from
 * then on. Session adds the handshake that has to come before other requests.
 */
#include "server/server_client.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

std::string serverPath() {
    return FSM_LANGUAGE_SERVER_BINARY;
}

ServerProcess::ServerProcess(const std::vector<std::string>& arguments, int cpuSeconds) {
    int toServer[2], fromServer[2];
    if (pipe(toServer) != 0 || pipe(fromServer) != 0)
        throw std::runtime_error("pipe failed");
    std::string program = serverPath();
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // The originals are closed after the copying: a child that kept toServer[1] would hold its
        // own input open and wait for an end that cannot come.
        dup2(toServer[0], 0);
        dup2(fromServer[1], 1);
        close(toServer[0]);
        close(toServer[1]);
        close(fromServer[0]);
        close(fromServer[1]);
        // Limits survive execv, so the one set here binds the server and not the test.
        if (cpuSeconds > 0) {
            rlimit limit{rlim_t(cpuSeconds), rlim_t(cpuSeconds)};
            setrlimit(RLIMIT_CPU, &limit);
        }
        // execv wants writable pointers with a null at the end; these point into program and
        // copies, which must not change before the call.
        std::vector<char*> argv{program.data()};
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and the buffered output
        // inherited from the test.
        _exit(127);
    }
    close(toServer[0]);
    close(fromServer[1]);
    input_ = toServer[1];
    output_ = fromServer[0];
    // A write to a server that has ended now fails with an error, which sendRaw throws, in place
    // of killing the test.
    signal(SIGPIPE, SIG_IGN);
}

ServerProcess::~ServerProcess() {
    // Killed first, so that finish does not wait out its time limit.
    if (status_ == -2) {
        kill(pid_, SIGKILL);
        finish();
    }
    if (output_ >= 0)
        close(output_);
}

void ServerProcess::sendRaw(const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t count = write(input_, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            throw std::runtime_error("the server does not read its input");
        written += std::size_t(count);
    }
}

void ServerProcess::send(const Json& message) {
    std::string body = message.dump();
    sendRaw("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

void ServerProcess::notify(const std::string& method, const Json& params) {
    send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

// The time limit holds for each message read, not for the whole wait.
Json ServerProcess::request(const std::string& method, const Json& params) {
    int id = nextId_++;
    Json message = {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
    if (!params.is_null())
        message["params"] = params;
    send(message);
    for (;;) {
        // From the pipe: the messages kept aside come back only to nextMessage.
        std::optional<Json> answer = receiveMessage(10000);
        if (!answer)
            throw std::runtime_error("no answer to " + method);
        if (answer->contains("id") && (*answer)["id"] == id)
            return *answer;
        notifications_.push_back(*answer);
    }
}

// False stands for a timeout, an error and the end of the output alike.
bool ServerProcess::readAvailable(int timeoutMilliseconds) {
    pollfd readable{output_, POLLIN, 0};
    if (poll(&readable, 1, timeoutMilliseconds) <= 0)
        return false;
    char block[65536];
    ssize_t count = read(output_, block, sizeof block);
    if (count <= 0)
        return false;
    received_.append(block, std::size_t(count));
    return true;
}

std::optional<Json> ServerProcess::nextMessage(int timeoutMilliseconds) {
    if (!notifications_.empty()) {
        Json message = notifications_.front();
        notifications_.pop_front();
        return message;
    }
    return receiveMessage(timeoutMilliseconds);
}

std::optional<Json> ServerProcess::receiveMessage(int timeoutMilliseconds) {
    // Fixed once, so that a message trickling in does not extend the wait.
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    for (;;) {
        std::size_t headerEnd = received_.find("\r\n\r\n");
        if (headerEnd != std::string::npos) {
            const std::string prefix = "Content-Length: ";
            if (received_.compare(0, prefix.size(), prefix) != 0)
                throw std::runtime_error("a message without Content-Length: " + received_);
            // With a length of 2, headerEnd is 17, so 17 + 4 + 2 = 23 bytes must have arrived;
            // bytes after them stay for the next call.
            std::size_t length = std::stoul(received_.substr(prefix.size()));
            if (received_.size() >= headerEnd + 4 + length) {
                Json message = Json::parse(received_.substr(headerEnd + 4, length));
                received_.erase(0, headerEnd + 4 + length);
                return message;
            }
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0 || !readAvailable(int(left)))
            return std::nullopt;
    }
}

// Messages of other kinds that come first are dropped.
Json ServerProcess::nextDiagnostics() {
    for (;;) {
        std::optional<Json> message = nextMessage();
        if (!message)
            throw std::runtime_error("no diagnostics published");
        if ((*message)["method"] == "textDocument/publishDiagnostics")
            return (*message)["params"];
    }
}

int ServerProcess::finish() {
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
    return waitForExit();
}

// A result once known is returned again, as a child can be waited for only once. After -3 status_
// is still unset, so a later call goes on waiting.
int ServerProcess::waitForExit(int timeoutMilliseconds) {
    if (status_ != -2)
        return status_;
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_)
            break;
        if (std::chrono::steady_clock::now() > deadline)
            return -3; // still running
        usleep(2000);
    }
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
}

Session::Session(const Json& capabilities, int cpuSeconds) : server({}, cpuSeconds) {
    initializeResult = server.request(
        "initialize",
        {{"processId", nullptr}, {"rootUri", nullptr}, {"capabilities", capabilities}});
    server.notify("initialized", Json::object());
}

Json Session::open(const std::string& uri, const std::string& text) {
    server.notify(
        "textDocument/didOpen",
        {{"textDocument", {{"uri", uri}, {"languageId", "fsm"}, {"version", 1}, {"text", text}}}});
    return server.nextDiagnostics();
}
