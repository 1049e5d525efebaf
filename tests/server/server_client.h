// fsm-language-server started as a process with pipes on its standard input and output, and a
// small client that frames messages, reads the server's and matches answers to requests.
#pragma once

#include <nlohmann/json.hpp>

#include <deque>
#include <optional>
#include <string>
#include <vector>

using Json = nlohmann::json;

class ServerProcess {
  public:
    // cpuSeconds: when not 0, the server's limit of CPU time (RLIMIT_CPU), past which it is
    // killed.
    explicit ServerProcess(const std::vector<std::string>& arguments = {}, int cpuSeconds = 0);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    void sendRaw(const std::string& bytes);
    void send(const Json& message);
    void notify(const std::string& method, const Json& params);
    // Sends a request and waits for its answer, keeping the notifications that come first.
    Json request(const std::string& method, const Json& params = nullptr);
    // The next message from the server, or none within the time.
    std::optional<Json> nextMessage(int timeoutMilliseconds = 10000);
    // The next publishDiagnostics notification's params.
    Json nextDiagnostics();

    // Closes the server's standard input and waits for it: its exit status, -1 after a signal.
    int finish();
    // Waits for the server to end by itself, without closing its input.
    int waitForExit(int timeoutMilliseconds = 10000);

  private:
    bool readAvailable(int timeoutMilliseconds);
    // The next message from the pipe, not from those kept aside.
    std::optional<Json> receiveMessage(int timeoutMilliseconds);

    int pid_ = -1;
    int input_ = -1;  // the server's standard input
    int output_ = -1; // the server's standard output
    int nextId_ = 1;
    std::string received_;
    std::deque<Json> notifications_;
    int status_ = -2;
};

// The server's path, as CMake tells the tests.
std::string serverPath();

// A session that has been initialized, with the client's capabilities.
struct Session {
    explicit Session(const Json& capabilities = Json::object(), int cpuSeconds = 0);
    ServerProcess server;
    Json initializeResult;

    // Opens a document and returns the diagnostics published for it.
    Json open(const std::string& uri, const std::string& text);
};
