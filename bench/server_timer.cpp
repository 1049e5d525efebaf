// server_timer: times fsm-language-server as an editor sees it, over pipes. For the first
// description: from sending a whole new text (didChange) to receiving its diagnostics, and to
// the answer of a request sent right after them; the same for an edit of one character; and
// the server's processor time (user and system, all its threads) per change of either kind.
// For the second: each request, the first one after a change and the ones after it. Each time
// runs from the first byte written to the last byte of the answer read, before the client
// parses it. Prints one line per measure: name, runs, median (for processor times the mean),
// fastest and slowest in ms.
//
//   server_timer SERVER RUNS LARGE.fsm SMALL.fsm
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

class Server {
  public:
    explicit Server(const char* program) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            execl(program, program, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }

    static std::string frame(const Json& message) {
        std::string body = message.dump();
        return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    void write(const std::string& bytes) {
        for (std::size_t done = 0; done < bytes.size();) {
            ssize_t count = ::write(input_, bytes.data() + done, bytes.size() - done);
            if (count <= 0)
                throw std::runtime_error("write");
            done += std::size_t(count);
        }
    }

    Json read() {
        for (;;) {
            std::size_t end = buffer_.find("\r\n\r\n");
            if (end != std::string::npos) {
                std::size_t length = std::stoul(buffer_.substr(16, end - 16));
                if (buffer_.size() >= end + 4 + length) {
                    received_ = Clock::now();
                    Json message = Json::parse(buffer_.substr(end + 4, length));
                    buffer_.erase(0, end + 4 + length);
                    return message;
                }
            }
            char block[65536];
            ssize_t count = ::read(output_, block, sizeof block);
            if (count <= 0)
                throw std::runtime_error("the server ended");
            buffer_.append(block, std::size_t(count));
        }
    }

    // Reads until a message with the method or the id arrives.
    Json readUntil(const std::string& method, int id = -1) {
        for (;;) {
            Json message = read();
            if ((id >= 0 && message.value("id", -1) == id) ||
                (!method.empty() && message.value("method", "") == method))
                return message;
        }
    }

    // Reads until the diagnostics of that version of the document arrive.
    void readDiagnosticsOf(const std::string& uri, int version) {
        for (;;) {
            Json published = readUntil("textDocument/publishDiagnostics");
            if (published["params"]["uri"] == uri && published["params"]["version"] == version)
                return;
        }
    }

    // When the last message read had arrived whole, before it was parsed.
    Clock::time_point received() const { return received_; }

    // The processor time the server has used so far, its threads' together, in ms (user and
    // system; counted by the kernel in ticks).
    double processorTime() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        for (int number = 3; number <= 15 && fields >> field; ++number)
            if (number >= 14)
                ticks += std::stod(field);
        return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
    }

  private:
    Clock::time_point received_;
    pid_t pid_ = -1;
    int input_, output_;
    std::string buffer_;
};

std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

double millisecondsBetween(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Processor times come in ticks of the kernel's clock: the mean is that of the total over the
// runs, finer than any one run's figure.
void reportMean(const std::string& name, std::vector<double> times) {
    double total = 0;
    for (double time : times)
        total += time;
    std::sort(times.begin(), times.end());
    std::printf("%s %zu %.2f %.2f %.2f\n", name.c_str(), times.size(), total / double(times.size()),
                times.front(), times.back());
}

void report(const std::string& name, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::size_t n = times.size();
    double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    std::printf("%s %zu %.2f %.2f %.2f\n", name.c_str(), n, median, times.front(), times.back());
}

Json change(const std::string& uri, int version, const std::string& text) {
    return {{"jsonrpc", "2.0"},
            {"method", "textDocument/didChange"},
            {"params",
             {{"textDocument", {{"uri", uri}, {"version", version}}},
              {"contentChanges", {{{"text", text}}}}}}};
}

// A hover at the start of the document: its answer waits for whatever the server does after
// publishing the diagnostics, so that the next change finds it idle.
Json hoverRequest(int id, const std::string& uri) {
    return {{"jsonrpc", "2.0"},
            {"id", id},
            {"method", "textDocument/hover"},
            {"params",
             {{"textDocument", {{"uri", uri}}}, {"position", {{"line", 0}, {"character", 0}}}}}};
}

Json positionAt(const std::string& text, std::size_t offset) {
    int line = int(std::count(text.begin(), text.begin() + long(offset), '\n'));
    std::size_t start = text.rfind('\n', offset);
    start = start == std::string::npos ? 0 : start + 1;
    return {{"line", line}, {"character", int(offset - start)}};
}

// Inside the Initial name, a state mention.
Json initialStatePosition(const std::string& text) {
    std::size_t keyword = text.find("\nInitial ");
    if (keyword == std::string::npos)
        throw std::runtime_error("no Initial");
    return positionAt(text, keyword + 10);
}

// Inside the first transition's next state, where completion offers the states.
Json nextStatePosition(const std::string& text) {
    std::size_t at = text.find("\n    ");
    if (at == std::string::npos)
        throw std::runtime_error("no transition");
    at = text.find_first_of(' ', at + 5);
    at = text.find_first_not_of(' ', at);
    return positionAt(text, at + 2);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs("usage: server_timer SERVER RUNS LARGE.fsm SMALL.fsm\n", stderr);
        return 2;
    }
    int runs = std::stoi(argv[2]);
    std::string large = readFile(argv[3]);
    std::string small = readFile(argv[4]);
    Server server(argv[1]);
    int id = 1;
    server.write(Server::frame({{"jsonrpc", "2.0"},
                                {"id", id},
                                {"method", "initialize"},
                                {"params", {{"capabilities", Json::object()}}}}));
    server.readUntil("", id++);

    const std::string largeUri = "file:///bench/large.fsm", smallUri = "file:///bench/small.fsm";
    for (const std::string& uri : {largeUri, smallUri})
        server.write(Server::frame(
            {{"jsonrpc", "2.0"},
             {"method", "textDocument/didOpen"},
             {"params",
              {{"textDocument",
                {{"uri", uri}, {"languageId", "fsm"}, {"version", 1}, {"text", ""}}}}}}));
    for (int opened = 0; opened < 2; ++opened)
        server.readUntil("textDocument/publishDiagnostics");

    // The large text, changed as a whole: from the change to its diagnostics, and to the answer
    // of a request sent right after them. The text alternates with a copy that has one blank
    // more, so that each version differs from the one before.
    std::string largeVariant = large;
    std::size_t variantAt = largeVariant.find("\n    ", large.size() / 2);
    largeVariant.insert(variantAt + 1, " ");
    std::vector<double> diagnostics, answered, processor;
    int version = 2;
    for (int run = 0; run < runs; ++run, ++version) {
        // The message is framed before the clock starts.
        std::string message =
            Server::frame(change(largeUri, version, run % 2 == 0 ? largeVariant : large));
        double processorBefore = server.processorTime();
        Clock::time_point start = Clock::now();
        server.write(message);
        server.readDiagnosticsOf(largeUri, version);
        diagnostics.push_back(millisecondsBetween(start, server.received()));
        server.write(Server::frame(hoverRequest(id, largeUri)));
        server.readUntil("", id++);
        answered.push_back(millisecondsBetween(start, server.received()));
        processor.push_back(server.processorTime() - processorBefore);
    }
    std::printf("# document of %zu bytes, %zu bytes framed\n", large.size(),
                Server::frame(change(largeUri, 0, large)).size());
    report("diagnostics-large", diagnostics);
    report("diagnostics-and-request-large", answered);
    reportMean("processor-per-change-large", processor);

    // The same text edited as an editor sends a keystroke: one range, a blank typed and then
    // taken away again, in the middle of the text.
    Json blank = positionAt(large, variantAt + 1);
    std::vector<double> edited, editProcessor;
    for (int run = 0; run < runs; ++run, ++version) {
        Json range = {{"start", blank}, {"end", blank}};
        if (run % 2 == 1)
            range["end"]["character"] = blank["character"].get<int>() + 1;
        Json edit = {
            {"jsonrpc", "2.0"},
            {"method", "textDocument/didChange"},
            {"params",
             {{"textDocument", {{"uri", largeUri}, {"version", version}}},
              {"contentChanges", {{{"range", range}, {"text", run % 2 == 0 ? " " : ""}}}}}}};
        std::string message = Server::frame(edit);
        double processorBefore = server.processorTime();
        Clock::time_point start = Clock::now();
        server.write(message);
        server.readDiagnosticsOf(largeUri, version);
        edited.push_back(millisecondsBetween(start, server.received()));
        server.write(Server::frame(hoverRequest(id, largeUri)));
        server.readUntil("", id++);
        editProcessor.push_back(server.processorTime() - processorBefore);
    }
    report("diagnostics-after-edit-large", edited);
    reportMean("processor-per-edit-large", editProcessor);

    // The whole document's semantic tokens, against fsm2cpp's run on the same text.
    std::vector<double> colours;
    for (int run = 0; run < runs; ++run) {
        std::string message = Server::frame({{"jsonrpc", "2.0"},
                                             {"id", id},
                                             {"method", "textDocument/semanticTokens/full"},
                                             {"params", {{"textDocument", {{"uri", largeUri}}}}}});
        Clock::time_point start = Clock::now();
        server.write(message);
        Json answer = server.readUntil("", id++);
        if (answer.contains("error"))
            break; // a server without the feature
        colours.push_back(millisecondsBetween(start, server.received()));
    }
    if (!colours.empty())
        report("semanticTokens-full-large", colours);

    // The requests on the small text, each at a state mention.
    Json position = initialStatePosition(small);
    Json completionPosition = nextStatePosition(small);
    struct Request {
        const char* method;
        Json params;
    } requests[] = {
        {"textDocument/documentSymbol", Json::object()},
        {"textDocument/definition", {{"position", position}}},
        {"textDocument/references",
         {{"position", position}, {"context", {{"includeDeclaration", true}}}}},
        {"textDocument/prepareRename", {{"position", position}}},
        {"textDocument/rename", {{"position", position}, {"newName", "Renamed"}}},
        {"textDocument/hover", {{"position", position}}},
        {"textDocument/completion", {{"position", completionPosition}}},
        {"textDocument/documentLink", Json::object()},
        {"textDocument/documentHighlight", {{"position", position}}},
        {"textDocument/foldingRange", Json::object()},
        {"textDocument/inlayHint",
         {{"range",
           {{"start", {{"line", 0}, {"character", 0}}},
            {"end", {{"line", 1000000}, {"character", 0}}}}}}},
        {"textDocument/semanticTokens/full", Json::object()},
        {"workspace/symbol", {{"query", "Idle"}}},
        {"textDocument/codeAction",
         {{"range",
           {{"start", {{"line", 0}, {"character", 0}}},
            {"end", {{"line", 1000000}, {"character", 0}}}}},
          {"context", {{"diagnostics", Json::array()}}}}},
        // fsmgen's columns are not the canonical layout: nearly every line changes.
        {"textDocument/formatting", {{"options", {{"tabSize", 4}, {"insertSpaces", true}}}}},
        {"textDocument/rangeFormatting",
         {{"range", {{"start", position}, {"end", position}}},
          {"options", {{"tabSize", 4}, {"insertSpaces", true}}}}},
    };
    std::vector<double> changeSmall;
    for (Request& request : requests) {
        request.params["textDocument"] = {{"uri", smallUri}};
        std::vector<double> first, later;
        bool unanswered = false;
        for (int run = 0; run < runs && !unanswered; ++run) {
            // A change, then the same request twice: the first builds the index.
            Clock::time_point changed = Clock::now();
            server.write(Server::frame(change(smallUri, 1000 + id, small)));
            server.readUntil("textDocument/publishDiagnostics");
            changeSmall.push_back(millisecondsBetween(changed, server.received()));
            for (std::vector<double>* times : {&first, &later}) {
                std::string message = Server::frame({{"jsonrpc", "2.0"},
                                                     {"id", id},
                                                     {"method", request.method},
                                                     {"params", request.params}});
                Clock::time_point start = Clock::now();
                server.write(message);
                Json answer = server.readUntil("", id++);
                times->push_back(millisecondsBetween(start, server.received()));
                if (answer.contains("error") && answer["error"]["code"] == -32601)
                    unanswered = true; // a server without the feature
                else if (answer.contains("error"))
                    throw std::runtime_error(std::string(request.method) + ": " + answer.dump());
            }
        }
        if (unanswered)
            continue;
        report(std::string(request.method) + "-first", first);
        report(std::string(request.method) + "-later", later);
    }
    report("diagnostics-small", changeSmall);
    server.write(Server::frame({{"jsonrpc", "2.0"}, {"id", id}, {"method", "shutdown"}}));
    server.readUntil("", id);
    server.write(Server::frame({{"jsonrpc", "2.0"}, {"method", "exit"}}));
    return 0;
}
