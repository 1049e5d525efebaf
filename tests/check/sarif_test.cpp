// fsmcheck --format=sarif as code scanning reads it: each finding with its rule, level, message,
// region in UTF-16 code units, notes and fixes; the rules with their explanations; and the logs
// valid against the SARIF 2.1.0 schema (ajv and the schema at the versions that
// tests/check/sarif/package-lock.json pins, which scripts/install-test-tools.sh installs).
#include "check/codes.h"
#include "check/fixes.h"
#include "check/render.h"
#include "fsm2cpp_version.h"
#include "support/process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <unistd.h>

using namespace fsm2cpp;

namespace {

const std::string header = "FSMName Door\nContext DoorControl\nHeader doorControl.h\n";

// Runs the real program in the given directory, so relative file names are looked up there; the
// input reaches it on standard input for the name "-". The exit status is left to the caller,
// because findings make it nonzero in a run that worked.
RunResult sarifOf(const std::string& input, std::vector<std::string> files,
                  const std::string& directory) {
    RunOptions options;
    options.arguments = {"--format=sarif"};
    options.arguments.insert(options.arguments.end(), files.begin(), files.end());
    options.directory = directory;
    return runProgram(FSMCHECK_BINARY, input, options);
}

} // namespace

TEST(Sarif, EveryFindingWithItsRuleLevelRegionNotesAndFixes) {
    TemporaryDirectory directory;
    // "é" is two bytes and one UTF-16 unit, "😀" four bytes and two units.
    std::string description =
        header + "{\n  /* é😀 */ Closed { open Opend {} } ;\n  Opened { close Closed {} }\n}\n";
    // The blank in the file's name is there to show that the URI is percent-encoded.
    writeFile(directory.path() + "/door one.fsm", description);
    RunResult result = sarifOf("", {"door one.fsm"}, directory.path());
    EXPECT_EQ(result.exitStatus, 1);
    nlohmann::json log = nlohmann::json::parse(result.standardOutput);
    EXPECT_EQ(log["version"], "2.1.0");
    const nlohmann::json& run = log["runs"][0];
    EXPECT_EQ(run["columnKind"], "utf16CodeUnits");
    // The results give their file relative to this base, so it has to end with a slash for the two
    // to join into the file's full URI.
    EXPECT_EQ(run["originalUriBaseIds"]["%SRCROOT%"]["uri"], "file://" + directory.path() + "/");
    const nlohmann::json& driver = run["tool"]["driver"];
    EXPECT_EQ(driver["name"], "fsmcheck");
    EXPECT_EQ(driver["version"], FSM2CPP_VERSION);
    // The log lists every code as a rule, in the order of codeEntries, and not just the two that
    // are found here. The size must match before the loop indexes both by the same number.
    ASSERT_EQ(driver["rules"].size(), codeCount);
    for (std::size_t i = 0; i < codeCount; ++i) {
        const nlohmann::json& rule = driver["rules"][i];
        EXPECT_EQ(rule["id"], codeEntries[i].name);
        EXPECT_EQ(rule["shortDescription"]["text"], codeEntries[i].summary);
        EXPECT_EQ(rule["fullDescription"]["text"], codeEntries[i].explanation);
        EXPECT_EQ(rule["help"]["text"], explainCode(codeEntries[i]));
        EXPECT_EQ(rule["defaultConfiguration"]["level"],
                  codeEntries[i].severity == Severity::ERROR ? "error" : "warning");
    }

    const nlohmann::json& results = run["results"];
    ASSERT_EQ(results.size(), 2u) << result.standardOutput;
    const nlohmann::json& undeclared = results[0];
    EXPECT_EQ(undeclared["ruleId"], "undeclared-state");
    // A result names its rule twice, by id and by index. Following the index into the rules shows
    // that the two agree.
    EXPECT_EQ(driver["rules"][undeclared["ruleIndex"].get<std::size_t>()]["id"],
              "undeclared-state");
    EXPECT_EQ(undeclared["level"], "error");
    EXPECT_EQ(undeclared["message"]["text"],
              "'Opend' is used as a state but never declared; add a block for 'Opend' to the "
              "state list, or correct the name");
    // The one expected location serves both the finding and its fix, so the two can't name the
    // file differently.
    nlohmann::json artifact = {{"uri", "door%20one.fsm"}, {"uriBaseId", "%SRCROOT%"}};
    // 'Opend' takes bytes 30 to 34 of its line, after 6 bytes that are 3 units: units 27 to 31.
    EXPECT_EQ(undeclared["locations"][0]["physicalLocation"],
              nlohmann::json(
                  {{"artifactLocation", artifact},
                   {"region",
                    {{"startLine", 5}, {"startColumn", 27}, {"endLine", 5}, {"endColumn", 32}}}}));
    // The fixes: the nearest name, then a new block; each a replacement of its region.
    const nlohmann::json& fixes = undeclared["fixes"];
    ASSERT_EQ(fixes.size(), 2u);
    EXPECT_EQ(fixes[0]["description"]["text"], "did you mean 'Opened'?");
    // The deleted region is the same as the finding's, so applying the fix swaps just the name. In
    // the expected value, the extra pair of braces after "replacements" makes an array holding one
    // object; without it the value would be the object itself.
    EXPECT_EQ(fixes[0]["artifactChanges"][0],
              nlohmann::json(
                  {{"artifactLocation", artifact},
                   {"replacements",
                    {{{"deletedRegion",
                       {{"startLine", 5}, {"startColumn", 27}, {"endLine", 5}, {"endColumn", 32}}},
                      {"insertedContent", {{"text", "Opened"}}}}}}}));
    EXPECT_EQ(fixes[1]["description"]["text"], "add a block for 'Opend'");

    // The stray ';' at byte 41: unit 38, a region of one unit, and its removal as a fix.
    const nlohmann::json& stray = results[1];
    EXPECT_EQ(stray["ruleId"], "stray-characters");
    EXPECT_EQ(stray["level"], "warning");
    EXPECT_EQ(
        stray["locations"][0]["physicalLocation"]["region"],
        nlohmann::json({{"startLine", 5}, {"startColumn", 38}, {"endLine", 5}, {"endColumn", 39}}));
    ASSERT_EQ(stray["fixes"].size(), 1u);
    // A removal is written as a replacement with empty text. Of the region it deletes, only the
    // line is compared here.
    const nlohmann::json& removal = stray["fixes"][0]["artifactChanges"][0]["replacements"][0];
    EXPECT_EQ(removal["insertedContent"]["text"], "");
    EXPECT_EQ(removal["deletedRegion"]["startLine"], 5);
}

// A warning under --werror is an error; standard input has no URI and its findings no fixes.
TEST(Sarif, StandardInputAndWerror) {
    TemporaryDirectory directory;
    RunOptions options;
    // The extra option is why this test builds its own arguments instead of calling sarifOf.
    options.arguments = {"--format=sarif", "--werror", "-"};
    options.directory = directory.path();
    RunResult result = runProgram(
        FSMCHECK_BINARY, header + "{\n  Closed { open Closed {} } ;\n  Locked *\n}\n", options);
    EXPECT_EQ(result.exitStatus, 1);
    nlohmann::json results = nlohmann::json::parse(result.standardOutput)["runs"][0]["results"];
    // One result is for the stray ';'. The other is for 'Locked': 'Closed', where the machine
    // starts, leads only to itself, so nothing reaches it.
    ASSERT_EQ(results.size(), 2u) << result.standardOutput;
    for (const nlohmann::json& shown : results) {
        EXPECT_EQ(shown["level"], "error");
        // The whole object is compared, so a "uri" or "uriBaseId" beside the description would
        // fail.
        EXPECT_EQ(shown["locations"][0]["physicalLocation"]["artifactLocation"],
                  nlohmann::json({{"description", {{"text", "standard input"}}}}));
        EXPECT_FALSE(shown.contains("fixes"));
    }
    EXPECT_EQ(results[0]["ruleId"], "stray-characters");
    EXPECT_EQ(results[1]["ruleId"], "unreachable-state");
    // A finding's notes appear in SARIF as related locations, each with its own message.
    EXPECT_EQ(results[1]["relatedLocations"][0]["message"]["text"],
              "the machine starts in 'Closed'");
}

TEST(Sarif, LogsAreValidAgainstTheSarifSchema) {
    // The validator's modules are looked for under the source directory, not in the temporary
    // directory where the test runs.
    std::string modules = SOURCE_DIRECTORY "/build-test-tools/sarif/node_modules";
    std::string node = NODE_BINARY;
    // The name of the node program may be empty, so it is tested before the two files are looked
    // for.
    bool ready =
        !node.empty() && access((modules + "/ajv/package.json").c_str(), R_OK) == 0 &&
        access((modules + "/@microsoft/jest-sarif/lib/schemas/sarif-2.1.0-rtm.5.json").c_str(),
               R_OK) == 0;
    if (!ready) {
        // In CI a missing tool fails the test, as a skip there could go unnoticed; elsewhere the
        // test is skipped. Only the variable's presence counts, so even an empty CI makes it a
        // failure. Both macros leave the test at once.
        if (std::getenv("CI") != nullptr)
            FAIL() << "node, ajv or the SARIF schema is missing: run scripts/install-test-tools.sh";
        GTEST_SKIP() << "SKIPPED: node, ajv or the SARIF schema is missing; "
                        "scripts/install-test-tools.sh installs them";
    }
    TemporaryDirectory directory;
    // Every code's example, which draws each rule with its fixes, the repository's
    // descriptions, and a log of standard input.
    std::vector<std::string> files;
    // Each example gets a file named after its code, and the relative name is kept because the
    // program runs in that same directory.
    for (const CodeEntry& entry : codeEntries) {
        files.push_back(std::string(entry.name) + ".fsm");
        writeFile(directory.path() + "/" + files.back(), std::string(entry.example));
    }
    std::vector<std::string> logs;
    // Status 0 and status 1 both come with a log to validate; any other means the run itself went
    // wrong. The assertion leaves only this lambda, not the test, but the log is then not listed,
    // and the comparison with the four expected lines fails as well.
    auto logOf = [&](const std::string& name, const std::string& input,
                     const std::vector<std::string>& inputs) {
        RunResult result = sarifOf(input, inputs, directory.path());
        ASSERT_TRUE(result.exitStatus == 0 || result.exitStatus == 1) << result.standardError;
        writeFile(directory.path() + "/" + name, result.standardOutput);
        logs.push_back(name);
    };
    logOf("examples.sarif", "", files);
    std::vector<std::string> repository;
    // These names are made absolute because the program runs in the temporary directory. A name
    // must be longer than the four characters of ".fsm", which also keeps the unsigned subtraction
    // from wrapping.
    for (const char* folder :
         {"/tests/programs/fsm2cpp/golden", "/examples/door", "/examples/lamp"})
        for (const auto& [name, contents] : readFiles(SOURCE_DIRECTORY + std::string(folder)))
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".fsm") == 0)
                repository.push_back(SOURCE_DIRECTORY + std::string(folder) + "/" + name);
    logOf("repository.sarif", "", repository);
    // The description holds a byte that is not UTF-8, and the log must be valid JSON all the same.
    logOf("stdin.sarif", header + "{\n  A { go B {} } \xff\n}\n", {"-"});
    logOf("clean.sarif", "", {SOURCE_DIRECTORY "/examples/door/door.fsm"});

    RunOptions options;
    // The script takes the modules directory first and then the logs, whose names are relative to
    // the directory it runs in.
    options.arguments = {SOURCE_DIRECTORY "/tests/check/sarif/validate.js", modules};
    options.arguments.insert(options.arguments.end(), logs.begin(), logs.end());
    options.directory = directory.path();
    RunResult validated = runProgram(node, "", options);
    EXPECT_EQ(validated.exitStatus, 0) << validated.standardOutput << validated.standardError;
    // The lines follow the order of the logOf calls above, so a new log needs its line here at the
    // same position.
    EXPECT_EQ(validated.standardOutput, "examples.sarif: valid\nrepository.sarif: valid\n"
                                        "stdin.sarif: valid\nclean.sarif: valid\n");

    // The validator rejects a log that lacks what the schema requires.
    writeFile(directory.path() + "/broken.sarif",
              R"({"version": "2.1.0", "runs": [{"tool": {"driver": {}}}]})");
    // The arguments are replaced as a whole, since the old ones still list the four valid logs.
    // The broken log has a version and a run, but its driver lacks the name that SARIF requires.
    // Without this step, a script that accepted everything would pass the checks above.
    options.arguments = {SOURCE_DIRECTORY "/tests/check/sarif/validate.js", modules,
                         "broken.sarif"};
    EXPECT_EQ(runProgram(node, "", options).exitStatus, 1);
}
