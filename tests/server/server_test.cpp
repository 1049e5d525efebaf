// fsm-language-server run as a process and spoken to over its standard input and output, as an
// editor does: the life cycle, each feature, the position encodings and the malformed inputs.
#include "check/checker.h"
#include "fsm2cpp_version.h"
#include "server/server_client.h"
#include "source/line_table.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <tuple>

using namespace fsm2cpp;

namespace {

// No test writes a file at this path: the server gets the text from the didOpen message alone.
const std::string uri = "file:///tmp/fsm-server-test/door.fsm";

// Super states holding sub states, a state that is also the name of an event, an action that
// is also a state's name, and a transition inherited from two levels up.
const std::string door = R"(FSMName Door
Context DoorControl
Initial Closed
Header door_control.h
{
  (Powered) {
    cut Off { stopMotor }
  }
  (Moving) : Powered {
    stop Closed { stopMotor }
  }
  Closed : Powered {
    open Opening { startMotor }
  }
  Opening : Moving {
    done Opened { stopMotor Closed }
  }
  Opened {
    close Closed startMotor
    Off Off { }
  }
  Off {
    on Closed { }
  }
}
)";

// The position of the n-th occurrence of a text (ASCII before it), plus some characters.
Json at(const std::string& text, const std::string& needle, int occurrence = 0, int plus = 0) {
    std::size_t offset = text.find(needle);
    for (int i = 0; i < occurrence; ++i)
        offset = text.find(needle, offset + 1);
    if (offset == std::string::npos)
        throw std::runtime_error("no " + needle);
    // The search backwards includes offset itself, so a needle must not start with a line feed:
    // its character would come out as -1.
    std::size_t lineStart = text.rfind('\n', offset);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    // Only line feeds are counted, so a text with lone carriage returns needs its positions
    // written out by hand.
    int line = int(std::count(text.begin(), text.begin() + long(offset), '\n'));
    return {{"line", line}, {"character", int(offset - lineStart) + plus}};
}

// A range on a single line, its end exclusive. The length is in the units of the session's
// encoding; for ASCII names both encodings give the same.
Json range(const Json& start, int length) {
    Json end = start;
    end["character"] = start["character"].get<int>() + length;
    return {{"start", start}, {"end", end}};
}

// The params that the position requests share; callers add what a request needs beyond them, such
// as newName for a rename or context for references.
Json positionParams(const Json& position, const std::string& documentUri = uri) {
    return {{"textDocument", {{"uri", documentUri}}}, {"position", position}};
}

// The ranges of a list of locations or text edits, in order.
std::vector<Json> rangesOf(const Json& items) {
    // A null list gives an empty vector, because iterating over a null JSON value yields nothing.
    // Tests that must tell null from an empty array compare the result itself.
    std::vector<Json> ranges;
    for (const Json& item : items)
        ranges.push_back(item["range"]);
    return ranges;
}

// Completion items carry a label and document symbols a name, so one helper serves both. Only the
// top level is read; the children of a symbol need a call of their own.
std::vector<std::string> labelsOf(const Json& items) {
    std::vector<std::string> labels;
    for (const Json& item : items)
        labels.push_back(item.contains("label") ? item["label"] : item["name"]);
    return labels;
}

// The encoding is negotiated: UTF-16 when the client offers nothing, as the protocol prescribes,
// and UTF-8 when it is among the offers, even behind one that the server passes over. The
// capabilities checked after it must be there whichever encoding was chosen.
TEST(ServerLifeCycle, AnnouncesEachFeatureAndTheEncodingChosen) {
    struct Case {
        Json offered;
        std::string chosen;
    } cases[] = {
        {nullptr, "utf-16"},
        {Json::array({"utf-16"}), "utf-16"},
        {Json::array({"utf-32", "utf-8", "utf-16"}), "utf-8"},
    };
    for (const Case& test : cases) {
        Json capabilities = Json::object();
        // Without an offer the whole "general" member stays out, which is how a client that knows
        // nothing of encodings looks to the server.
        if (!test.offered.is_null())
            capabilities = {{"general", {{"positionEncodings", test.offered}}}};
        Session session(capabilities);
        const Json& server = session.initializeResult["result"]["capabilities"];
        EXPECT_EQ(server["positionEncoding"], test.chosen) << test.offered;
        // 2 is the protocol's incremental synchronization: the server takes edits by range, as the
        // didChange messages in the tests below send them.
        EXPECT_EQ(server["textDocumentSync"]["change"], 2);
        EXPECT_EQ(server["textDocumentSync"]["openClose"], true);
        for (const char* provider :
             {"documentSymbolProvider", "definitionProvider", "referencesProvider", "hoverProvider",
              "completionProvider", "documentLinkProvider", "documentHighlightProvider",
              "foldingRangeProvider", "inlayHintProvider", "workspaceSymbolProvider",
              "codeActionProvider", "documentFormattingProvider",
              "documentRangeFormattingProvider"})
            EXPECT_TRUE(server.contains(provider)) << provider;
        EXPECT_EQ(server["renameProvider"]["prepareProvider"], true);
        // An object in place of a plain true, since the server also answers the delta request that
        // the semantic token test makes.
        EXPECT_EQ(server["semanticTokensProvider"]["full"], Json({{"delta", true}}));
        // A token names its type by an index into this list, so a change of its order or size
        // changes the meaning of the numbers in the token data.
        EXPECT_EQ(server["semanticTokensProvider"]["legend"]["tokenTypes"].size(), 9u);
        EXPECT_EQ(session.initializeResult["result"]["serverInfo"]["name"], "fsm-language-server");
    }
}

// The protocol asks for status 0 only when exit follows a shutdown. An input that ends without
// exit counts as a failure even after a shutdown, so that case expects 1 as well.
TEST(ServerLifeCycle, ExitStatusTellsWhetherShutdownCameFirst) {
    struct Case {
        const char* name;
        bool shutdown;
        bool exit;
        int status;
    } cases[] = {
        {"shutdown then exit", true, true, 0},
        {"exit alone", false, true, 1},
        {"end of input after shutdown", true, false, 1},
        {"end of input", false, false, 1},
    };
    for (const Case& test : cases) {
        Session session;
        if (test.shutdown) {
            EXPECT_EQ(session.server.request("shutdown")["result"], nullptr) << test.name;
        }
        if (test.exit)
            session.server.notify("exit", nullptr);
        // waitForExit leaves the input open, so it proves that the exit message alone ends the
        // server. Where no exit is sent, finish closes the input, and that is what the server has
        // to notice.
        int status = test.exit ? session.server.waitForExit() : session.server.finish();
        EXPECT_EQ(status, test.status) << test.name;
    }
}

TEST(ServerLifeCycle, RefusesRequestsBeforeInitializeAndAfterShutdown) {
    // A bare ServerProcess, because a Session would already have sent initialize.
    ServerProcess server;
    // -32002 is the protocol's code for a server not yet initialized. The refusal must leave the
    // server able to take the initialize that follows.
    EXPECT_EQ(
        server.request("textDocument/hover", positionParams(at(door, "Off")))["error"]["code"],
        -32002);
    server.request("initialize", {{"capabilities", Json::object()}});
    // A second initialize is an invalid request, -32600, and so is any feature asked for after
    // shutdown; only exit is still expected then, and it gives status 0.
    EXPECT_EQ(server.request("initialize", {{"capabilities", Json::object()}})["error"]["code"],
              -32600);
    server.request("shutdown");
    EXPECT_EQ(server.request("textDocument/documentSymbol",
                             {{"textDocument", {{"uri", uri}}}})["error"]["code"],
              -32600);
    server.notify("exit", nullptr);
    EXPECT_EQ(server.waitForExit(), 0);
}

// Runs the server to its end with one argument, outside the message client, to look at its exit
// status and at both of its output streams.
RunResult runWith(const std::string& argument) {
    RunOptions options;
    options.arguments = {argument};
    return runProgram(serverPath(), "", options);
}

TEST(ServerCommandLine, HelpVersionAndUnknownArguments) {
    RunResult help = runWith("--help");
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.standardOutput.find("Usage: fsm-language-server"), std::string::npos);
    RunResult version = runWith("--version");
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.standardOutput.substr(0, version.standardOutput.find('\n')),
              "fsm-language-server (fsm2cpp) " FSM2CPP_VERSION);
    EXPECT_NE(version.standardOutput.find("\nLicence: MIT."), std::string::npos);
    for (const char* editorsOption : {"--stdio", "--clientProcessId=4711"})
        EXPECT_EQ(runWith(editorsOption).exitStatus, 1) << "the input ended without exit";
    const std::string tryHelp = "Try 'fsm-language-server --help' for more information.\n";
    const std::pair<const char*, std::string> usageErrors[] = {
        {"--tcp", "unrecognized option '--tcp'"},
        {"--clientProcessId=", "--clientProcessId needs a process: --clientProcessId=PID"},
        {"door.fsm", "unknown argument 'door.fsm'"},
    };
    for (const auto& [argument, problem] : usageErrors) {
        RunResult unknown = runWith(argument);
        EXPECT_EQ(unknown.exitStatus, 2) << argument;
        EXPECT_EQ(unknown.standardOutput, "") << argument;
        EXPECT_EQ(unknown.standardError, "fsm-language-server: " + problem + "\n" + tryHelp);
    }
}

// The diagnostics are fsmcheck's findings, each at the same place, for the same text.
TEST(ServerDiagnostics, PublishesFsmchecksFindingsOnOpenAndOnEveryChange) {
    // A repeated header item, with a note at the first one, and a state never declared.
    const std::string broken =
        "FSMName Door\nFSMName Gate\n{\n  Closed {\n    open Opened x\n  }\n}\n";
    CheckResult expected = checkText(broken, CheckOptions{});
    ASSERT_FALSE(expected.findings.empty());

    Session session;
    Json published = session.open(uri, broken);
    EXPECT_EQ(published["uri"], uri);
    EXPECT_EQ(published["version"], 1);
    ASSERT_EQ(published["diagnostics"].size(), expected.findings.size());
    for (std::size_t i = 0; i < expected.findings.size(); ++i) {
        const Finding& finding = expected.findings[i];
        const Json& diagnostic = published["diagnostics"][i];
        EXPECT_EQ(diagnostic["code"], finding.codeName);
        EXPECT_EQ(diagnostic["message"], finding.message);
        EXPECT_EQ(diagnostic["source"], "fsmcheck");
        EXPECT_EQ(diagnostic["severity"], finding.severity == Severity::ERROR ? 1 : 2);
        EXPECT_EQ(diagnostic["range"]["start"]["line"], finding.place.line - 1);
        EXPECT_EQ(diagnostic["range"]["start"]["character"], finding.place.firstColumn - 1);
        ASSERT_EQ(diagnostic.value("relatedInformation", Json::array()).size(),
                  finding.notes.size());
        for (std::size_t n = 0; n < finding.notes.size(); ++n) {
            const Json& related = diagnostic["relatedInformation"][n];
            EXPECT_EQ(related["message"], finding.notes[n].message);
            EXPECT_EQ(related["location"]["uri"], uri);
            EXPECT_EQ(related["location"]["range"]["start"],
                      Json({{"line", finding.notes[n].place.line - 1},
                            {"character", finding.notes[n].place.firstColumn - 1}}));
        }
    }
    EXPECT_FALSE(published["diagnostics"][0].value("relatedInformation", Json()).empty());

    // A whole new text, then a change of a range: "Opened" becomes "Closed {}".
    session.server.notify(
        "textDocument/didChange",
        {{"textDocument", {{"uri", uri}, {"version", 2}}}, {"contentChanges", {{{"text", door}}}}});
    Json fixed = session.server.nextDiagnostics();
    EXPECT_EQ(fixed["version"], 2);
    EXPECT_EQ(fixed["diagnostics"].size(), checkText(door, CheckOptions{}).findings.size());

    std::string edited = door;
    std::size_t cut = edited.find("cut Off");
    edited.replace(cut, 7, "cut Nowhere");
    session.server.notify(
        "textDocument/didChange",
        {{"textDocument", {{"uri", uri}, {"version", 3}}},
         {"contentChanges", {{{"range", range(at(door, "Off"), 3)}, {"text", "Nowhere"}}}}});
    Json afterEdit = session.server.nextDiagnostics();
    CheckResult editedFindings = checkText(edited, CheckOptions{});
    ASSERT_EQ(afterEdit["diagnostics"].size(), editedFindings.findings.size());
    ASSERT_FALSE(editedFindings.findings.empty()); // Nowhere is never declared
    EXPECT_EQ(afterEdit["diagnostics"][0]["range"]["start"],
              Json({{"line", editedFindings.findings[0].place.line - 1},
                    {"character", editedFindings.findings[0].place.firstColumn - 1}}));
    // The server works on the edited text: the renamed next state is now a mention.
    Json hover =
        session.server.request("textDocument/hover", positionParams(at(edited, "Nowhere")));
    EXPECT_NE(hover["result"]["contents"]["value"].get<std::string>().find("never declared"),
              std::string::npos);

    session.server.notify("textDocument/didClose", {{"textDocument", {{"uri", uri}}}});
    EXPECT_EQ(session.server.nextDiagnostics()["diagnostics"], Json::array());
}

// Line ends and characters beyond ASCII, in both encodings: "é" is two bytes and one UTF-16
// unit, the emoji four bytes and two units; a lone CR ends a protocol line but not the
// scanner's, and the CR of a CR LF belongs to no line.
TEST(ServerPositions, ConvertsLineEndsAndCodeUnitsInBothEncodings) {
    const std::string text = "FSMName D\rInitial A\r\n{\r\n A /*é😀*/ { e B x }\n}\n";
    struct Case {
        const char* encoding;
        int character; // of "B" on line 3, after the comment
    } cases[] = {{"utf-8", 18}, {"utf-16", 15}};
    for (const Case& test : cases) {
        Session session(Json{{"general", {{"positionEncodings", {test.encoding}}}}});
        Json published = session.open(uri, text);
        // B is never declared: fsmcheck reports it where it stands.
        ASSERT_FALSE(published["diagnostics"].empty()) << test.encoding;
        // Only the last finding is compared, the one for B; the text may give others before it.
        EXPECT_EQ(published["diagnostics"].back()["range"],
                  range({{"line", 3}, {"character", test.character}}, 1))
            << test.encoding;
        // A's mentions: the Initial after the lone CR, and its head.
        std::vector<Json> mentionsOfA = {range({{"line", 1}, {"character", 8}}, 1),
                                         range({{"line", 3}, {"character", 1}}, 1)};
        // The second position is the one just after the "A", since a name still counts at its end.
        // Both lie before the wide characters, so they are the same in the two encodings.
        for (const Json& position :
             {Json({{"line", 1}, {"character", 8}}), Json({{"line", 3}, {"character", 2}})}) {
            Json references =
                session.server.request("textDocument/references", positionParams(position));
            // The params carry no context here, and the state's head is listed all the same.
            EXPECT_EQ(rangesOf(references["result"]), mentionsOfA) << test.encoding;
        }
        // B found from a position in the encoding's own units.
        Json definition = session.server.request(
            "textDocument/hover", positionParams({{"line", 3}, {"character", test.character}}));
        // The position is read and the range written in the same units: a server that took the
        // UTF-8 position 18 for UTF-16 units would look three characters too far.
        EXPECT_EQ(definition["result"]["range"],
                  range({{"line", 3}, {"character", test.character}}, 1))
            << test.encoding;
    }
}

// A syntax error's place counts bytes, and can end inside a character that the scanner stops
// at: its range covers that whole character in every encoding, wherever the character stands.
TEST(ServerPositions, ARangeEndsBetweenCharacters) {
    struct Case {
        const char* text;
        int start;       // of the character on line 1, in either encoding
        int utf8, utf16; // the end of the error's range on line 1
    } cases[] = {
        {"{Version 1\n\xc3\xa9\n", 0, 2, 1},         // é: two bytes, one unit
        {"{Version 1\n\xe4\xb8\xad x\n", 0, 3, 1},   // a CJK character: three bytes
        {"{Version 1\n\xf0\x9f\x98\x80\n", 0, 4, 2}, // an emoji: four bytes, two units
        {"{Version 1\r\n\xc3\xa9\r\n", 0, 2, 1},     // after a CR LF
        {"{Version 1\n  \xc3\xa9x", 2, 4, 3},        // after blanks, the text's last line
    };
    for (const Case& test : cases) {
        for (const char* encoding : {"utf-8", "utf-16"}) {
            Session session(Json{{"general", {{"positionEncodings", {encoding}}}}});
            Json published = session.open(uri, test.text);
            ASSERT_FALSE(published["diagnostics"].empty()) << test.text;
            const Json& error = published["diagnostics"][0];
            EXPECT_NE(error["message"].get<std::string>().find("found the version line"),
                      std::string::npos);
            int end = std::string(encoding) == "utf-8" ? test.utf8 : test.utf16;
            EXPECT_EQ(error["range"], Json({{"start", {{"line", 1}, {"character", test.start}}},
                                            {"end", {{"line", 1}, {"character", end}}}}))
                << test.text << " in " << encoding;
        }
    }
}

// Long enough that a cost that grows with the square of the text takes far more than the few
// seconds of CPU time that each session gets here (15 s).
namespace {

// The next diagnostics, waiting as long as a slow machine may take, with the CPU limit the
// judge.
Json diagnosticsWithin(ServerProcess& server) {
    // A server killed by its CPU limit closes its output, so nextMessage returns nothing at once
    // and the test fails without waiting out the two minutes. Messages of other kinds are passed
    // over.
    for (;;) {
        std::optional<Json> message = server.nextMessage(120000);
        if (!message)
            throw std::runtime_error("no diagnostics published: the server ended or hangs");
        if ((*message)["method"] == "textDocument/publishDiagnostics")
            return (*message)["params"];
    }
}

// The needle must occur in the text. When it starts with a line feed, that line feed is not
// counted, and the caller adds 1 to get the line after it.
int lineOf(const std::string& text, const std::string& needle) {
    return int(std::count(text.begin(), text.begin() + long(text.find(needle)), '\n'));
}

} // namespace

// 100,000 super states nested in a chain, each with a concrete sub state; only the deepest
// takes "home" from the top of the chain, and none takes the top's "reset".
TEST(ServerSpeed, DeepChainOfSuperStatesOnOpenChangeAndHover) {
    // S0 is the top of the chain and S99999 its deepest link. Every C state answers "reset"
    // itself, so the transition to Lost is not taken by any of them and Lost stays unreachable.
    // C99999 alone lacks a "home" of its own, so Home is reached only through the whole chain.
    const int depth = 100000;
    std::string text = "FSMName Deep\nContext Ctx\nHeader ctx.h\nInitial C0\n{\n"
                       " (S0) { home Home {} reset Lost {} }\n";
    for (int i = 1; i < depth; ++i)
        text += " (S" + std::to_string(i) + ") : S" + std::to_string(i - 1) + " { }\n";
    for (int i = 0; i + 1 < depth; ++i)
        text += " C" + std::to_string(i) + " : S" + std::to_string(i) + " { step C" +
                std::to_string(i + 1) + " {} reset C0 {} home C0 {} }\n";
    // 99999 is depth - 1 written out, here as in the hover texts below, so a new depth means
    // changing them too.
    text += " C99999 : S99999 { reset C0 {} }\n Home { }\n Lost { }\n}\n";

    Session session(Json::object(), 15);
    session.server.notify(
        "textDocument/didOpen",
        {{"textDocument", {{"uri", uri}, {"languageId", "fsm"}, {"version", 1}, {"text", text}}}});
    // Two rounds: the diagnostics of the open, then those of a change that sends the whole text
    // again. Both must give the same single finding within one CPU limit, so work that is repeated
    // on each change counts twice.
    for (int version = 1;; ++version) {
        Json published = diagnosticsWithin(session.server);
        ASSERT_EQ(published["diagnostics"].size(), 1u);
        EXPECT_EQ(published["diagnostics"][0]["code"], "unreachable-state");
        // The needle's own line feed is not counted, hence the 1; the name stands at character 1,
        // after a blank, and is four characters long.
        EXPECT_EQ(published["diagnostics"][0]["range"],
                  range({{"line", lineOf(text, "\n Lost { }") + 1}, {"character", 1}}, 4));
        if (version == 2)
            break;
        session.server.notify("textDocument/didChange",
                              {{"textDocument", {{"uri", uri}, {"version", 2}}},
                               {"contentChanges", {{{"text", text}}}}});
    }

    // The longer needle is needed because "C99999" appears first as the next state of C99998. The
    // 1 puts the position inside the name.
    Json hover = session.server.request("textDocument/hover",
                                        positionParams(at(text, "C99999 : S99999", 0, 1)));
    // The text names 100,000 super states, so only its beginning and its end are compared. The
    // state's own "reset" comes before the inherited "home", and the "reset" of S0, which it
    // overrides, is not listed.
    std::string shown = hover["result"]["contents"]["value"];
    const std::string first = "**C99999**: state, sub state of `S99999`\n\n"
                              "super states: `S99999` → `S99998` → ";
    EXPECT_EQ(shown.substr(0, first.size()), first);
    const std::string last = "`S1` → `S0`\n\non each event:\n- `reset` → `C0`, no action\n"
                             "- `home` → `Home`, no action (from `S0`)";
    // Checked first because the subtraction is unsigned: a text that is too short would wrap
    // around to a huge start and make substr throw.
    ASSERT_GE(shown.size(), last.size());
    EXPECT_EQ(shown.substr(shown.size() - last.size()), last);
}

// 40,000 states on one line, none of them reached, each behind bytes of a two- and a four-byte
// character, which fsm2cpp echoes: each diagnostic's character counted in UTF-16 units.
TEST(ServerSpeed, ManyDiagnosticsOnOneLongLineInUtf16) {
    // Each state adds two findings, so the server has 80,000 positions to convert on the same
    // line. Counting each one from the line's start would take time that grows with the square of
    // the length.
    const int count = 40000;
    std::string line = "{ A { }";
    std::vector<int> characters; // where each stray run and each state's name start
    // The length of "{ A { }", where the first piece is added.
    int units = 7;
    for (int i = 0; i < count; ++i) {
        std::string name = "S" + std::to_string(i);
        line += " é😀 " + name + " { }";
        characters.push_back(units + 1);
        characters.push_back(units + 5); // "é" is one unit, "😀" two
        // A blank, three units of stray characters and a blank make 5, and " { }" after the name
        // makes 4. For S0 the run starts at 8 and the name at 12, and units grows from 7 to 18; S1
        // then has 19 and 23.
        units += 9 + int(name.size());
    }
    std::string text = "FSMName M\nContext C\nHeader c.h\nInitial A\n" + line + " }\n";

    Session session(Json::object(), 15);
    session.server.notify(
        "textDocument/didOpen",
        {{"textDocument", {{"uri", uri}, {"languageId", "fsm"}, {"version", 1}, {"text", text}}}});
    Json published = diagnosticsWithin(session.server);
    // Asserted before the loop, which indexes the diagnostics by the positions expected.
    ASSERT_EQ(published["diagnostics"].size(), characters.size());
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const Json& diagnostic = published["diagnostics"][i];
        // The findings come in the order of the text, so stray characters and unreachable states
        // alternate, just as their positions were pushed.
        ASSERT_EQ(diagnostic["code"], i % 2 == 0 ? "stray-characters" : "unreachable-state");
        ASSERT_EQ(diagnostic["range"]["start"], Json({{"line", 4}, {"character", characters[i]}}))
            << i;
    }
    // The note of the first unreachable state points to the head of A, the initial state, which
    // stands at character 2 of the same line.
    EXPECT_EQ(published["diagnostics"][1]["relatedInformation"][0]["location"]["range"]["start"],
              Json({{"line", 4}, {"character", 2}}));
}

// The outline is a tree: a state stands below the super state that it names and not where the text
// has it, so Moving, Closed and Opening are missing from the top level.
TEST(ServerOutline, HeaderItemsThenStatesWithSuperStatesHoldingTheirSubStates) {
    Session session;
    session.open(uri, door);
    Json symbols = session.server.request("textDocument/documentSymbol",
                                          {{"textDocument", {{"uri", uri}}}})["result"];
    // The "Closed" in third place is the header's Initial item; the state of that name is a child
    // of Powered.
    EXPECT_EQ(labelsOf(symbols),
              (std::vector<std::string>{"Door", "DoorControl", "Closed", "door_control.h",
                                        "Powered", "Opened", "Off"}));
    const Json& powered = symbols[4];
    EXPECT_EQ(powered["kind"], 11); // abstract: an interface
    // The selection is the name alone, while the whole range starts at the parenthesis before it.
    EXPECT_EQ(powered["selectionRange"], range(at(door, "Powered"), 7));
    EXPECT_EQ(powered["range"]["start"], at(door, "(Powered)"));
    // Plus 1 steps over the closing brace, since a range ends after its last character.
    EXPECT_EQ(powered["range"]["end"], at(door, "}\n  (Moving)", 0, 1));
    EXPECT_EQ(labelsOf(powered["children"]), (std::vector<std::string>{"Moving", "Closed"}));
    EXPECT_EQ(labelsOf(powered["children"][0]["children"]), std::vector<std::string>{"Opening"});
    // 5 is the protocol's kind for a class, used for a concrete state, where a super state has 11.
    EXPECT_EQ(powered["children"][1]["kind"], 5);
    // A state without sub states has no such member at all, not an empty list.
    EXPECT_FALSE(symbols[5].contains("children"));
}

// A definition is answered for mentions of a state only. Events and actions have no head to go to,
// even when they share a state's name, and give null like blanks and positions outside the text.
TEST(ServerNavigation, DefinitionFromEveryKindOfStateMention) {
    Session session;
    session.open(uri, door);
    // The needle goes on to ": Powered" because the plain name is found first in the Initial line.
    Json closedHead = range(at(door, "Closed : Powered"), 6);
    struct Case {
        const char* what;
        Json position;
        Json target; // null: no definition
    } cases[] = {
        {"the Initial name", at(door, "Closed"), closedHead},
        {"a next state, at its end", at(door, "stop Closed", 0, 11), closedHead},
        {"the head itself", at(door, "Closed : Powered", 0, 2), closedHead},
        {"a super state after ':'", at(door, ": Powered", 0, 2), range(at(door, "Powered"), 7)},
        {"an event", at(door, "open"), nullptr},
        {"an action named as a state", at(door, "stopMotor Closed", 0, 10), nullptr},
        {"blanks", at(door, "  (Moving)"), nullptr},
        {"past the end", {{"line", 400}, {"character", 0}}, nullptr},
        {"past the end of a line", {{"line", 0}, {"character", 90}}, nullptr},
    };
    for (const Case& test : cases) {
        Json answer =
            session.server.request("textDocument/definition", positionParams(test.position));
        if (test.target.is_null())
            EXPECT_EQ(answer["result"], nullptr) << test.what;
        else
            EXPECT_EQ(answer["result"], Json({{"uri", uri}, {"range", test.target}})) << test.what;
    }
}

// One name may stand for a state, an event and an action at once. The kind at the position asked
// about decides which mentions are listed, and the others stay out.
TEST(ServerNavigation, ReferencesKeepStatesEventsAndActionsApart) {
    Session session;
    session.open(uri, door);
    auto referencesAt = [&](const Json& position, bool withDeclaration) {
        Json params = positionParams(position);
        params["context"] = {{"includeDeclaration", withDeclaration}};
        return rangesOf(session.server.request("textDocument/references", params)["result"]);
    };
    // The state Off: its next-state mentions and its head, not the event "Off".
    std::vector<Json> stateOff = {range(at(door, "Off"), 3), range(at(door, "Off Off", 0, 4), 3),
                                  range(at(door, "Off {\n    on"), 3)};
    // The head's needle includes the line feed, because "Off {" alone is found first in the
    // transition on "cut".
    EXPECT_EQ(referencesAt(at(door, "Off Off", 0, 4), true), stateOff);
    // The ranges come in the order of the text and the head is the last of the three, so this
    // drops just the declaration, as includeDeclaration set to false asks of the server.
    stateOff.pop_back();
    EXPECT_EQ(referencesAt(at(door, "Off {\n    on"), false), stateOff);
    EXPECT_EQ(referencesAt(at(door, "Off Off"), true),
              std::vector<Json>{range(at(door, "Off Off"), 3)});
    // The action Closed is no mention of the state Closed.
    EXPECT_EQ(referencesAt(at(door, "stopMotor Closed", 0, 10), true),
              std::vector<Json>{range(at(door, "stopMotor Closed", 0, 10), 6)});
    EXPECT_EQ(referencesAt(at(door, "startMotor"), true),
              (std::vector<Json>{range(at(door, "startMotor"), 10),
                                 range(at(door, "startMotor", 1), 10)}));
    // A keyword is no name, and the answer is an empty list.
    EXPECT_EQ(referencesAt(at(door, "FSMName"), true), std::vector<Json>{});
}

TEST(ServerRename, RenamesEveryMentionOfOneKindAndNothingElse) {
    Session session;
    session.open(uri, door);
    // Asked from the middle of the second "Off", the server gives back the whole name's range,
    // which starts one character earlier, and the present name as the text to begin editing with.
    Json prepared = session.server.request("textDocument/prepareRename",
                                           positionParams(at(door, "Off Off", 0, 5)));
    EXPECT_EQ(prepared["result"],
              Json({{"range", range(at(door, "Off Off", 0, 4), 3)}, {"placeholder", "Off"}}));
    // The context's name cannot be renamed: null tells the editor so before the user types a new
    // one.
    EXPECT_EQ(session.server.request("textDocument/prepareRename",
                                     positionParams(at(door, "DoorControl")))["result"],
              nullptr);

    // Three edits make the whole rename. The event "Off" just before the position on the same line
    // must not be among them, or the description would change its meaning.
    Json params = positionParams(at(door, "Off Off", 0, 5));
    params["newName"] = "Dead";
    Json edit = session.server.request("textDocument/rename", params)["result"];
    EXPECT_EQ(rangesOf(edit["changes"][uri]),
              (std::vector<Json>{range(at(door, "Off"), 3), range(at(door, "Off Off", 0, 4), 3),
                                 range(at(door, "Off {\n    on"), 3)}));
    for (const Json& change : edit["changes"][uri])
        EXPECT_EQ(change["newText"], "Dead");

    // An event with one mention gives one edit; the same request serves states and events.
    params = positionParams(at(door, "done"));
    params["newName"] = "arrive";
    EXPECT_EQ(
        rangesOf(session.server.request("textDocument/rename", params)["result"]["changes"][uri]),
        std::vector<Json>{range(at(door, "done"), 4)});
}

TEST(ServerRename, RefusesTextsThatCannotBeTheName) {
    Session session;
    session.open(uri, door);
    struct Case {
        const char* newName;
        const char* because;
    } cases[] = {
        {"Initial", "keyword of the description"},
        {"header", "keyword of the description"},
        {"class", "C++ keyword"},
        {"xor_eq", "C++ keyword"},
        {"Versioned", "version line"},
        {"9lives", "start with a letter"},
        {"two words", "only letters"},
        {"door.h", "only letters"},
        {"", "empty"},
        {"Opened", "already a state named 'Opened'"},
    };
    for (const Case& test : cases) {
        Json params = positionParams(at(door, "Off"));
        params["newName"] = test.newName;
        Json answer = session.server.request("textDocument/rename", params);
        ASSERT_TRUE(answer.contains("error")) << test.newName;
        EXPECT_EQ(answer["error"]["code"], -32803) << test.newName;
        EXPECT_NE(answer["error"]["message"].get<std::string>().find(test.because),
                  std::string::npos)
            << test.newName << ": " << answer["error"]["message"];
    }
    // A name used by an event is free for a state.
    Json params = positionParams(at(door, "Off"));
    params["newName"] = "open";
    EXPECT_TRUE(session.server.request("textDocument/rename", params).contains("result"));
    // Not for another event: "an event", not "a event".
    params = positionParams(at(door, "done"));
    params["newName"] = "open";
    EXPECT_EQ(session.server.request("textDocument/rename", params)["error"]["message"],
              "there is already an event named 'open'");

    // A word that only later standards reserve compiles as C++17, the generated code's
    // language: fsmcheck reports no keyword there, and the server refuses none.
    params = positionParams(at(door, "done"));
    params["newName"] = "concept";
    EXPECT_TRUE(session.server.request("textDocument/rename", params).contains("result"));
    std::string renamed = door;
    renamed.replace(renamed.find("done"), 4, "concept");
    for (const Finding& finding : checkText(renamed, CheckOptions{}).findings)
        EXPECT_NE(finding.codeName, "cxx-keyword") << finding.message;
}

TEST(ServerRename, RefusesWhileTheDescriptionDoesNotParse) {
    Session session;
    std::string broken = door;
    // The stray parenthesis goes into the last transition, far from the first "Off" that is to be
    // renamed: an error anywhere stops the rename, since mentions after it could be missed.
    broken.replace(broken.find("on Closed { }"), 13, "on Closed { ) }");
    session.open(uri, broken);
    Json params = positionParams(at(broken, "Off"));
    params["newName"] = "Dead";
    Json answer = session.server.request("textDocument/rename", params);
    EXPECT_EQ(answer["error"]["code"], -32803);
    // The changed line has index 22, and the message counts lines from 1 as fsmcheck does.
    EXPECT_NE(answer["error"]["message"].get<std::string>().find("line 23"), std::string::npos)
        << answer;
}

TEST(ServerHover, StateShowsKindChainAndTheTransitionTakenOnEachEvent) {
    Session session;
    session.open(uri, door);
    // A null result becomes the word "null", so that a missing hover can be compared like any
    // other text.
    auto hoverAt = [&](const Json& position) {
        Json answer = session.server.request("textDocument/hover", positionParams(position));
        return answer["result"].is_null()
                   ? std::string("null")
                   : answer["result"]["contents"]["value"].get<std::string>();
    };
    // The state's own transition comes first, then those of the nearest super state and of the one
    // above it, each with the state that it comes from. "Closed" after stopMotor is an action here
    // and not a next state.
    EXPECT_EQ(hoverAt(at(door, "Opening : Moving")),
              "**Opening**: state, sub state of `Moving`\n\n"
              "super states: `Moving` → `Powered`\n\n"
              "on each event:\n"
              "- `done` → `Opened`, stopMotor, Closed\n"
              "- `stop` → `Closed`, stopMotor (from `Moving`)\n"
              "- `cut` → `Off`, stopMotor (from `Powered`)");
    // Off has no super state and an empty action list, so both the chain and "(from ...)" are left
    // out, and "no action" stands in for the names.
    EXPECT_EQ(hoverAt(at(door, "Off {\n    on")),
              "**Off**: state\n\non each event:\n- `on` → `Closed`, no action");
    // The 1 steps over the parenthesis. With a single super state the first line says it all, so
    // no line with the chain follows as it does for Opening.
    EXPECT_EQ(hoverAt(at(door, "(Moving)", 0, 1)),
              "**Moving**: super state, sub state of `Powered`\n\n"
              "on each event:\n"
              "- `stop` → `Closed`, stopMotor\n"
              "- `cut` → `Off`, stopMotor (from `Powered`)");
    EXPECT_EQ(hoverAt(at(door, "Off Off")), "**Off**: event, handled by `Opened`");
    // An action's hover lists each transition that calls it, in the order of the text, with the
    // state that declares it. Opening inherits two of these, and they are not repeated for it.
    EXPECT_EQ(hoverAt(at(door, "stopMotor")), "**stopMotor**: action of `DoorControl`, called on:\n"
                                              "- `cut` in `Powered` → `Off`\n"
                                              "- `stop` in `Moving` → `Closed`\n"
                                              "- `done` in `Opening` → `Opened`");
    EXPECT_EQ(hoverAt(at(door, "DoorControl")), "null");
}

TEST(ServerCompletion, StatesWhereAStateStandsAndKeywordsInTheHeader) {
    // The description breaks off after the event: the parse stops at the "}" after it.
    const std::string typing =
        "FSMName D\n\n{\n  (S) { }\n  B { }\n  A : S {\n    e \n  }\n  C { }\n}\n";
    Session session;
    session.open(uri, typing);
    auto labelsAt = [&](const Json& position) {
        return labelsOf(
            session.server.request("textDocument/completion", positionParams(position))["result"]);
    };
    std::vector<std::string> keywords = {"FSMName", "Context", "Initial", "Header", "Version"};
    // The empty line stands between the header items and the brace, where a new item may begin.
    EXPECT_EQ(labelsAt({{"line", 1}, {"character", 0}}), keywords);
    // After "FSM" the list is the same: the server leaves it to the editor to narrow the choice by
    // what has been typed.
    EXPECT_EQ(labelsAt(at(typing, "FSMName", 0, 3)), keywords);
    // Here the machine's own name is expected, which is for the user to invent, so nothing is
    // offered.
    EXPECT_EQ(labelsAt(at(typing, " D", 0, 1)), std::vector<std::string>{});
    // A next state: the concrete states, C too, although the parse stopped before its head.
    EXPECT_EQ(labelsAt(at(typing, "e \n", 0, 2)), (std::vector<std::string>{"B", "A", "C"}));
    // After the colon only a super state fits, so S is offered and the concrete states are not.
    EXPECT_EQ(labelsAt(at(typing, "S {", 0, 1)), std::vector<std::string>{"S"});
    // Inside a state's braces an event's name comes first, and none is offered. C gives the same
    // although it stands after the place where the parse stopped.
    EXPECT_EQ(labelsAt(at(typing, "B { }", 0, 4)), std::vector<std::string>{});
    EXPECT_EQ(labelsAt(at(typing, "C { }", 0, 4)), std::vector<std::string>{});

    // After Initial, the states; typing a word in place of the next state keeps the context.
    const std::string initial = "Initial Cl\n{\n  Closed { e Closed x }\n}\n";
    // A second document in the same session: the answers must come from the one named in the
    // request, whose only concrete state is Closed.
    session.open("file:///tmp/fsm-server-test/initial.fsm", initial);
    EXPECT_EQ(labelsOf(session.server.request(
                  "textDocument/completion",
                  positionParams(at(initial, "Cl", 0, 2),
                                 "file:///tmp/fsm-server-test/initial.fsm"))["result"]),
              std::vector<std::string>{"Closed"});
}

// The tokens come as JSON text written by the server itself: read back, they are the whole
// document's, and a delta after a change holds the edit from the last result.
TEST(ServerSemanticTokens, WholeThenEditsAfterAChange) {
    Session session;
    session.open(uri, door);
    Json whole = session.server.request("textDocument/semanticTokens/full",
                                        {{"textDocument", {{"uri", uri}}}});
    ASSERT_TRUE(whole.contains("result")) << whole;
    const Json& first = whole["result"];
    // A token is five numbers: lines and characters from the token before, length, type and
    // modifiers.
    ASSERT_EQ(first["data"].size() % 5, 0u);
    // The first token: FSMName, a keyword at 0:0, seven characters long.
    EXPECT_EQ(std::vector<int>(first["data"].begin(), first["data"].begin() + 5),
              (std::vector<int>{0, 0, 7, 0, 0}));
    // A range of length 0 inserts: "beep " goes in front of the first stopMotor and nothing is
    // removed.
    session.server.notify(
        "textDocument/didChange",
        {{"textDocument", {{"uri", uri}, {"version", 2}}},
         {"contentChanges", {{{"range", range(at(door, "stopMotor"), 0)}, {"text", "beep "}}}}});
    // The diagnostics are taken first, which shows that the change has been worked in before the
    // delta is asked for.
    session.server.nextDiagnostics();
    Json delta = session.server.request(
        "textDocument/semanticTokens/full/delta",
        {{"textDocument", {{"uri", uri}}}, {"previousResultId", first["resultId"]}});
    // One edit and not a whole new list: the numbers before and after the change are kept from the
    // result named by its id.
    ASSERT_EQ(delta["result"]["edits"].size(), 1u) << delta;
    EXPECT_NE(delta["result"]["resultId"], first["resultId"]);
    // One more token, an action: five numbers more.
    const Json& edit = delta["result"]["edits"][0];
    // The edit may also replace some old numbers, because a token's place is relative to the one
    // before it. Whatever it replaces, five numbers must be gained.
    EXPECT_EQ(edit["data"].size(), edit["deleteCount"].get<std::size_t>() + 5);
    // A document that is not open gives null and not an empty token list, which would say that it
    // has no tokens.
    EXPECT_EQ(session.server.request("textDocument/semanticTokens/full",
                                     {{"textDocument", {{"uri", "file:///closed.fsm"}}}})["result"],
              nullptr);
}

TEST(ServerLinks, HeaderNamesLinkToTheFileBesideTheDocument) {
    // The links depend on which files exist, so the directory is a real one, with one of the two
    // headers in it.
    TemporaryDirectory directory;
    writeFile(directory.path() + "/door_control.h", "");
    std::string text = "Header door_control.h\nHeader missing.h\n{\n}\n";
    std::string documentUri = "file://" + directory.path() + "/door.fsm";
    Session session;
    session.open(documentUri, text);
    Json links = session.server.request("textDocument/documentLink",
                                        {{"textDocument", {{"uri", documentUri}}}})["result"];
    // One link for two Header lines: missing.h is not on the disk and gets none. The range is the
    // 14 characters of the name, without the keyword.
    EXPECT_EQ(links, Json::array({{{"range", range(at(text, "door_control.h"), 14)},
                                   {"target", "file://" + directory.path() + "/door_control.h"}}}));
    // Another scheme has no file beside it.
    session.open("untitled:door", text);
    // An empty list and not null, although the document is open and its text is the same as
    // before.
    EXPECT_EQ(session.server.request("textDocument/documentLink",
                                     {{"textDocument", {{"uri", "untitled:door"}}}})["result"],
              Json::array());
}

// Each bad message gets its answer, and the server goes on to answer the next one.
TEST(ServerRobustness, AnswersMalformedMessagesAndGoesOn) {
    Session session;
    ServerProcess& server = session.server;
    // Takes the next message as the answer without looking at its id, which a message that cannot
    // be read does not have. A timeout gives a text that differs from any code, so the failure
    // explains itself.
    auto nextError = [&]() {
        std::optional<Json> answer = server.nextMessage();
        return answer ? (*answer)["error"]["code"] : Json("no answer");
    };
    // -32700 is JSON-RPC's parse error. Without a length there is no body to skip, so the server
    // has to take what follows the blank line as the next header.
    server.sendRaw("Content-Type: text/plain\r\n\r\n");
    EXPECT_EQ(nextError(), -32700) << "no Content-Length";
    server.sendRaw("Content-Length: many\r\n\r\n");
    EXPECT_EQ(nextError(), -32700) << "a length that is no number";
    server.sendRaw("garbage without a colon\r\n\r\n");
    EXPECT_EQ(nextError(), -32700) << "a header line without a colon";
    // A bad header line beside a good Content-Length: the body it frames is skipped, and the
    // request after it is answered.
    server.sendRaw("garbage\r\nContent-Length: 2\r\n\r\n{}");
    EXPECT_EQ(nextError(), -32700) << "a bad line in a header with its length";
    // No document has been opened yet in this session, so an empty list is the right answer. What
    // matters is that the two bytes of the body were not read as the start of this request.
    EXPECT_EQ(server.request("textDocument/references", positionParams(at(door, "Off")))["result"],
              Json::array())
        << "the request after it, answered";
    server.sendRaw(std::string(20000, 'x') + "\r\n\r\n");
    EXPECT_EQ(nextError(), -32700) << "an endless header line";
    // The length is right, nine bytes, so only the JSON in the body is at fault and the framing
    // stays in step.
    server.sendRaw("Content-Length: 9\r\n\r\n{\"id\": 1,");
    EXPECT_EQ(nextError(), -32700) << "a body that is no JSON";
    // This one is valid JSON, so the code is -32600 for an invalid request and not the parse
    // error; the deep nesting below is classed the same way.
    server.sendRaw("Content-Length: 3\r\n\r\n[1]");
    EXPECT_EQ(nextError(), -32600) << "a body that is no object";
    // Deep enough that copying it would exhaust the stack.
    std::string deep =
        "{\"id\": 5, \"method\": \"initialize\", \"params\": " + std::string(200000, '[') +
        std::string(200000, ']') + "}";
    server.sendRaw("Content-Length: " + std::to_string(deep.size()) + "\r\n\r\n" + deep);
    EXPECT_EQ(nextError(), -32600) << "a body nested too deeply";

    // -32601 is for a method that the server does not know, and -32602 below for params that do
    // not fit a method it knows.
    EXPECT_EQ(server.request("textDocument/unknownRequest",
                             {{"textDocument", {{"uri", uri}}}})["error"]["code"],
              -32601);
    EXPECT_EQ(server.request("textDocument/hover", {{"position", 1}})["error"]["code"], -32602);
    // Unknown notifications and notifications with bad params get no answer at all.
    server.notify("$/unknownNotification", Json::object());
    server.notify("textDocument/didOpen", {{"textDocument", 7}});
    // An open without its text leaves no document behind to answer from.
    server.notify("textDocument/didOpen", {{"textDocument", {{"uri", uri}, {"version", 1}}}});
    EXPECT_EQ(server.request("textDocument/hover", positionParams(at(door, "Off")))["result"],
              nullptr);
    server.notify("textDocument/didChange", {{"textDocument", {{"uri", "file:///nowhere"}}},
                                             {"contentChanges", {{{"text", "x"}}}}});
    // A document that is not open.
    EXPECT_EQ(server.request("textDocument/definition", positionParams(at(door, "Off")))["result"],
              nullptr);
    EXPECT_EQ(server.request("textDocument/references", positionParams(at(door, "Off")))["result"],
              Json::array());
    // Only from here on is the document open; the empty answers above depend on its being closed.
    session.open(uri, door);
    // A character past the line's end stands for its end, where Initial's name ends.
    EXPECT_EQ(server.request("textDocument/definition",
                             positionParams({{"line", 2}, {"character", 1u << 31}}))["result"],
              Json({{"uri", uri}, {"range", range(at(door, "Closed : Powered"), 6)}}));
    // Too large a character is clamped, but a negative line is refused as bad params.
    EXPECT_EQ(server.request("textDocument/hover",
                             positionParams({{"line", -1}, {"character", 0}}))["error"]["code"],
              -32602);
    // After all these messages the server must still shut down in order and end with status 0.
    EXPECT_EQ(server.request("shutdown")["result"], nullptr);
    server.notify("exit", nullptr);
    EXPECT_EQ(server.waitForExit(), 0);
}

TEST(ServerRobustness, WaitsForABodyThatArrivesInPiecesAndEndsWithItsInput) {
    Session session;
    // Built by hand and not through request, which would send the frame in one piece and wait for
    // the answer.
    std::string body = Json({{"jsonrpc", "2.0"}, {"id", 7}, {"method", "shutdown"}}).dump();
    std::string message = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    // The header is 22 bytes long. The first cut falls inside the word Content-Length, and the
    // second leaves 8 of the body's 44 bytes sent, so the server has to wait in both parts.
    session.server.sendRaw(message.substr(0, 10));
    session.server.sendRaw(message.substr(10, 20));
    EXPECT_FALSE(session.server.nextMessage(300)) << "answered before the body was whole";
    session.server.sendRaw(message.substr(30));
    std::optional<Json> answer = session.server.nextMessage();
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["id"], 7);
    // A promise of more than ever arrives: the end of the input ends the server.
    session.server.sendRaw("Content-Length: 100\r\n\r\n{\"jsonrpc\"");
    // -3 means still running. The result is not kept, so finish can close the input and wait
    // again.
    EXPECT_EQ(session.server.waitForExit(300), -3) << "did not wait for the body";
    // Status 1 although shutdown was answered, since the input ended without an exit message.
    EXPECT_EQ(session.server.finish(), 1);
}

} // namespace

namespace {

// The text with an answer's edits made, positions read in UTF-16 as the client sends them.
std::string applied(const std::string& text, const Json& edits) {
    // The session that gives these edits offered no encodings, so its positions are in UTF-16
    // units, and this table must read them the same way.
    LineTable lines(text, PositionEncoding::UTF16);
    std::vector<std::tuple<std::size_t, std::size_t, std::string>> spans;
    for (const Json& edit : edits) {
        ProtocolPosition start{edit["range"]["start"]["line"].get<int>(),
                               edit["range"]["start"]["character"].get<int>()};
        ProtocolPosition end{edit["range"]["end"]["line"].get<int>(),
                             edit["range"]["end"]["character"].get<int>()};
        // Every edit's positions refer to the text before any of them, so the offsets are all
        // taken before the first replacement is made.
        spans.emplace_back(lines.offsetOf(start), lines.offsetOf(end), edit["newText"]);
    }
    std::sort(spans.begin(), spans.end());
    std::string result = text;
    // From the last edit to the first: a replacement moves only what comes after it, so the
    // offsets of the edits still to be made stay right.
    for (auto at = spans.rbegin(); at != spans.rend(); ++at)
        result.replace(std::get<0>(*at), std::get<1>(*at) - std::get<0>(*at), std::get<2>(*at));
    return result;
}

int countOf(const CheckResult& result, const std::string& code) {
    return int(std::count_if(result.findings.begin(), result.findings.end(),
                             [&](const Finding& finding) { return finding.codeName == code; }));
}

std::set<std::string> errorCodes(const CheckResult& result) {
    std::set<std::string> codes;
    for (const Finding& finding : result.findings)
        if (finding.severity == Severity::ERROR)
            codes.insert(finding.codeName);
    return codes;
}

// The text must have plain line feeds only; one that already had CR LF would get a second carriage
// return.
std::string withCrLf(const std::string& text) {
    std::string crLf;
    for (char c : text)
        crLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crLf;
}

// Every quick fix offered, applied over the protocol as an editor applies a WorkspaceEdit: the
// finding it fixes is gone on the result, and no error of a new code appears. Each description
// also runs with CR LF line ends, and a comment of characters beyond the basic plane before the
// mistake, so that every position goes through both conversions.
TEST(ServerCodeActions, EveryQuickFixRemovesItsFinding) {
    // A header with nothing wrong in it, so that the mistake in the braces is the one under test.
    // Its Initial names A, the state that each text declares; the texts for missing items write
    // their own header with one line left out.
    const std::string head =
        "FSMName Door\nContext DoorControl\nHeader door_control.h\nInitial A\n";
    struct Case {
        const char* code;
        std::string text;
    } cases[] = {
        {"undeclared-state", head + "{\n  A { /*é😀*/ go Bb {} }\n  B { back A {} }\n}\n"},
        {"missing-machine-name", "Context C\nHeader c.h\n{\n  A { go A {} }\n}\n"},
        {"missing-context", "FSMName D\nHeader c.h\n{\n  A { go A {} }\n}\n"},
        {"missing-header", "FSMName D\nContext C\n{\n  A { go A {} }\n}\n"},
        {"cxx-keyword", head + "{\n  A { /*é😀*/ delete A {} }\n  B { delete A {} }\n}\n"},
        {"invalid-cxx-name", head + "{\n  A { /*é😀*/ go.on A {} }\n}\n"},
        {"duplicate-transition", head + "{\n  A {\n    go A {}\n    go A { x }\n  }\n}\n"},
        {"stray-characters", head + "{\n  A { /*é😀*/ go A {} ; }\n}\n"},
        {"repeated-header-item", "FSMName Door\n" + head + "{\n  A { go A {} }\n}\n"},
        {"syntax-error", head + "{\n  A {\n    go A {}\n  B { go A {} }\n}\n"},
        {"portability-keyword", head + "{\n  A { /*é😀*/ concept A {} }\n}\n"},
    };
    for (const Case& test : cases)
        for (bool crLf : {false, true}) {
            std::string text = crLf ? withCrLf(test.text) : test.text;
            std::string label = std::string(test.code) + (crLf ? " (CR LF)" : "");
            CheckResult before = checkText(text, CheckOptions{});
            // Without the finding to begin with, the comparison after the fix would mean nothing.
            ASSERT_GT(countOf(before, test.code), 0) << label << ": no such finding";
            Session session;
            session.open(uri, text);
            Json actions =
                session.server.request("textDocument/codeAction",
                                       {{"textDocument", {{"uri", uri}}},
                                        {"range",
                                         {{"start", {{"line", 0}, {"character", 0}}},
                                          {"end", {{"line", 99}, {"character", 0}}}}},
                                        {"context", {{"diagnostics", Json::array()}}}})["result"];
            int offered = 0;
            for (const Json& action : actions) {
                EXPECT_EQ(action["kind"], "quickfix") << label;
                ASSERT_EQ(action["diagnostics"].size(), 1u) << label;
                // A text may have other findings with fixes of their own; those are tried under
                // their own code.
                if (action["diagnostics"][0]["code"] != test.code)
                    continue;
                ++offered;
                // Each action is applied alone to the original text, as a user picks one of them,
                // and not on top of the others.
                std::string fixed = applied(text, action["edit"]["changes"][uri]);
                CheckResult after = checkText(fixed, CheckOptions{});
                // Fewer, not none, because an action answers for one finding: the text for
                // cxx-keyword, for one, uses "delete" in two states.
                EXPECT_LT(countOf(after, test.code), countOf(before, test.code))
                    << label << ": " << action["title"] << " leaves\n"
                    << fixed;
                std::set<std::string> added = errorCodes(after);
                // What remains after the codes from before are taken out is what the fix brought
                // in. *added.begin() in the message is evaluated only on failure, when the set is
                // not empty.
                for (const std::string& code : errorCodes(before))
                    added.erase(code);
                EXPECT_TRUE(added.empty())
                    << label << ": " << action["title"] << " adds " << *added.begin();
                bool bareLineFeed = false;
                // A fix that inserts a line has to use the document's own line ends. The test for
                // at == 0 keeps the look at the character before inside the text, and a text with
                // plain line feeds passes unexamined.
                for (std::size_t at = 0; at < fixed.size(); ++at)
                    bareLineFeed |= crLf && fixed[at] == '\n' && (at == 0 || fixed[at - 1] != '\r');
                EXPECT_FALSE(bareLineFeed) << label << ": a bare line feed in\n" << fixed;
            }
            // The checks above run once per matching action, so without this a code that is
            // offered no fix would pass.
            EXPECT_GT(offered, 0) << label << ": no fix offered";
        }
}

} // namespace
