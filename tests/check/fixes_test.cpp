// The fixes that findings carry, in process: each one applied to its description takes the
// finding away and adds no error; and the edits of the main kinds exactly.
#include "check/checker.h"
#include "check/fixes.h"

#include <gtest/gtest.h>

using namespace fsm2cpp;

namespace {

const std::string door = "FSMName Door\nContext DoorControl\nHeader doorControl.h\n";

// Descriptions with every kind of finding that has a mechanical fix, some of them twice.
const std::string fixable[] = {
    door + "{\n  Closed { open Opend {} }\n  Opened { close Closed {} }\n}\n",
    door + "Initial Closd\n{\n  Closed { open Established {} }\n  Established *\n}\n",
    door + "{ Closed { open Nowhere {} } }\n",
    "Context DoorControl\nHeader doorControl.h\n{\n  Closed *\n}\n",
    "FSMName Door\nHeader doorControl.h\n{\n  Closed *\n}\n",
    "FSMName Door\nContext DoorControl\n{\n  Closed *\n}\n",
    "FSMName Door\nContext DoorControl\nHeader door.h\n{\n  Closed *\n}\n",
    "{\n  Closed *\n}\n",
    door + "{\n  Closed { delete Closed {} close Closed delete }\n}\n",
    "FSMName door.v2\nContext class\nHeader doorControl.h\n{\n  a.b { go a.b {} }\n}\n",
    door + "{\n  Closed { concept Closed {} go Closed requires }\n}\n",
    door + "{\n  Closed {\n    open Opened {}\n    open Closed { a b }\n    open Opened x\n  }\n"
           "  Opened *\n}\n",
    door + "{\n  Closed { open Closed {} } ; \xe2\x98\x95 ;\n}\n",
    door + "FSMName Gate\nVersion 1\nVersion 2\n{\n  Closed *\n}\n",
    door + "Version 1.0 for the 4\" and 5\" displays\n{\n  Closed *\n}\n",
    door + "Version 1.0\\\n{\n  Closed *\n}\n",
    door + "Version 1.0\\q\\w\n{\n  Closed *\n}\n",
    door + "{\n  Paying {\n    select Idle { dispense clearCredit\n  }\n  Idle *\n}\n",
    door + "{\n  Idle\n    coin Paying { addCredit }\n    refund Idle {}\n  }\n  Paying *\n}\n",
    door + "{\n  Closed {\n    passiveOpen Listen\n  }\n  Listen *\n}\n",
    door + "{\n  Idle {\n    taken Idle\n    repair Idle thank\n  }\n}\n",
    door + "{\n  (Powered) *\n  Idle : Powerd { on Busy {} }\n  Busy : Powerd *\n}\n",
    door + "Version 1\"; int k;//\n{\n  Closed *\n}\n",
};

// How many findings of the result are the finding again: the same code and text.
int timesOf(const CheckResult& result, const Finding& finding) {
    int times = 0;
    // The place is left out of the comparison because a fix can move text: an item inserted at the
    // top pushes later findings down a line, yet they are still the same findings. Each comparison
    // adds 0 or 1.
    for (const Finding& other : result.findings)
        times += other.codeName == finding.codeName && other.message == finding.message;
    return times;
}

// Warnings are not counted, so a fix that brings in a new warning still passes the test that uses
// this.
int errorsOf(const CheckResult& result) {
    int errors = 0;
    for (const Finding& finding : result.findings)
        errors += finding.severity == Severity::ERROR;
    return errors;
}

// Returns the first finding of the code in the result's order and does not check that there is
// just one. The reference points into result, so callers keep the result in a local variable for
// as long as they use the finding.
const Finding& onlyFinding(const CheckResult& result, Code code) {
    for (const Finding& finding : result.findings)
        if (finding.code == code)
            return finding;
    // Marks the test as failed without ending it. The fatal ASSERT macros return without a value,
    // so they cannot be used in a function that has to return a reference.
    ADD_FAILURE() << "no " << entryOf(code).name;
    return result.findings.front();
}

} // namespace

TEST(Fixes, EachFixTakesItsFindingAwayAndAddsNoError) {
    int applied = 0;
    for (const std::string& description : fixable) {
        CheckResult before = checkText(description, CheckOptions{});
        bool anyFix = false;
        for (const Finding& finding : before.findings)
            for (const FixIt& fix : finding.fixes) {
                anyFix = true;
                ++applied;
                // Each fix is applied by itself to the unchanged description, never on top of
                // another one, since its positions hold only for that text.
                std::string fixed = applyEdits(description, fix.edits);
                CheckResult after = checkText(fixed, CheckOptions{});
                // Asks for fewer, not for none: two findings with the same code and text count 2,
                // and a fix for one of them need only bring that down to 1.
                EXPECT_LT(timesOf(after, finding), timesOf(before, finding))
                    << fix.title << " for " << finding.message << "\n"
                    << fixed;
                EXPECT_LE(errorsOf(after), errorsOf(before)) << fix.title << "\n" << fixed;
            }
        // A description that no longer yields a fix would pass the loops above without testing
        // anything.
        EXPECT_TRUE(anyFix) << description;
    }
    // More than one fix per description on average, so this fails if many alternative fixes
    // disappear even though each description still has one.
    EXPECT_GE(applied, 30);
}

TEST(Fixes, AnUndeclaredStateOffersTheNearestNamesAndABlock) {
    CheckResult result = checkText(fixable[0], CheckOptions{});
    const Finding& finding = onlyFinding(result, Code::UNDECLARED_STATE);
    // The order matters as well as the number: the renaming comes first and the new block second,
    // and the checks below index them that way.
    ASSERT_EQ(finding.fixes.size(), 2u);
    EXPECT_EQ(finding.fixes[0].title, "did you mean 'Opened'?");
    ASSERT_EQ(finding.fixes[0].edits.size(), 1u);
    const TextEdit& rename = finding.fixes[0].edits[0];
    // Columns start at 1 and the end column is exclusive: in "  Closed { open Opend {} }" the name
    // covers columns 17 to 21, so the edit ends at 22. The line is 5, after three header lines and
    // the "{".
    EXPECT_EQ(std::make_tuple(rename.line, rename.column, rename.endLine, rename.endColumn,
                              rename.replacement),
              std::make_tuple(5, 17, 5, 22, std::string("Opened")));
    EXPECT_EQ(finding.fixes[1].title, "add a block for 'Opend'");
    // The block goes in front of the brace that closes the state list, indented like its
    // neighbours, and the misspelt next state stays as it is because it is now declared.
    EXPECT_EQ(applyEdits(fixable[0], finding.fixes[1].edits),
              door + "{\n  Closed { open Opend {} }\n  Opened { close Closed {} }\n  Opend {\n"
                     "  }\n}\n");
    // Initial and every next state of the name are renamed together.
    CheckResult initial = checkText(fixable[1], CheckOptions{});
    EXPECT_EQ(onlyFinding(initial, Code::UNDECLARED_STATE).fixes[0].title,
              "did you mean 'Closed'?");
    // No declared name near enough: only the block, before a "}" on the same line.
    CheckResult far = checkText(fixable[2], CheckOptions{});
    const Finding& nowhere = onlyFinding(far, Code::UNDECLARED_STATE);
    ASSERT_EQ(nowhere.fixes.size(), 1u);
    EXPECT_EQ(applyEdits(fixable[2], nowhere.fixes[0].edits),
              door + "{ Closed { open Nowhere {} } Nowhere { } }\n");
}

TEST(Fixes, MissingItemsAreInsertedBeforeTheFirstToken) {
    // Pairs a description that lacks one item with the full text after its fix. The expected texts
    // pin the proposed name as well as the position: the new line is the first of the file, and in
    // the last row the existing "Header door.h" stays below it.
    struct Case {
        std::string description;
        Code code;
        std::string fixed;
    } cases[] = {
        {fixable[3], Code::MISSING_MACHINE_NAME,
         "FSMName Machine\nContext DoorControl\nHeader doorControl.h\n{\n  Closed *\n}\n"},
        {fixable[4], Code::MISSING_CONTEXT,
         "Context DoorControl\nFSMName Door\nHeader doorControl.h\n{\n  Closed *\n}\n"},
        {fixable[5], Code::MISSING_HEADER,
         "Header doorControl.h\nFSMName Door\nContext DoorControl\n{\n  Closed *\n}\n"},
        {fixable[6], Code::MISSING_HEADER,
         "Header doorControl.h\nFSMName Door\nContext DoorControl\nHeader door.h\n{\n  Closed "
         "*\n}\n"},
    };
    for (const Case& c : cases) {
        CheckResult result = checkText(c.description, CheckOptions{});
        const Finding& finding = onlyFinding(result, c.code);
        ASSERT_EQ(finding.fixes.size(), 1u) << c.description;
        EXPECT_EQ(applyEdits(c.description, finding.fixes[0].edits), c.fixed);
    }
}

TEST(Fixes, AKeywordIsRenamedAtEveryMentionOfItsKind) {
    CheckResult result = checkText(fixable[8], CheckOptions{});
    // Takes the first finding of this code. The expected text shows that it concerns the event, as
    // the action at the end of the line keeps its name.
    const Finding& finding = onlyFinding(result, Code::CXX_KEYWORD);
    ASSERT_EQ(finding.fixes.size(), 1u);
    EXPECT_EQ(finding.fixes[0].title, "rename 'delete' to 'Delete'");
    // The event and the action of that name are different names.
    EXPECT_EQ(applyEdits(fixable[8], finding.fixes[0].edits),
              door + "{\n  Closed { Delete Closed {} close Closed delete }\n}\n");
}

// A name of 255 bytes or more keeps its place apart from its token: its renaming still edits
// exactly its mentions.
TEST(Fixes, ALongNameIsRenamedWhereItStands) {
    // Just below, at and above the length of 255 at which names are handled differently.
    for (std::size_t width : {254, 255, 300}) {
        // Exactly width bytes long; the '.' is what makes it an invalid C++ name and so brings the
        // finding.
        const std::string name = "a." + std::string(width - 2, 'b');
        const std::string text =
            door + "{\n  " + name + " { go " + name + " {} }\n  Other { go " + name + " {} }\n}\n";
        CheckResult result = checkText(text, CheckOptions{});
        const Finding& finding = onlyFinding(result, Code::INVALID_CXX_NAME);
        ASSERT_EQ(finding.fixes.size(), 1u) << width;
        const std::string& title = finding.fixes[0].title;
        std::size_t to = title.rfind(" to '");
        ASSERT_NE(to, std::string::npos) << title;
        // Takes the new name out of the title: " to '" has five characters, and the sixth one
        // subtracted is the closing quote. In "rename 'delete' to 'Delete'" to is 15 and the size
        // 27, so substr(20, 6) gives "Delete".
        std::string newName = title.substr(to + 5, title.size() - to - 6);
        std::string renamed = text;
        // Builds the expected text by plain replacement of the three mentions. The search resumes
        // behind the inserted name, so that new text is not searched again.
        for (std::size_t at = renamed.find(name); at != std::string::npos;
             at = renamed.find(name, at + newName.size()))
            renamed.replace(at, name.size(), newName);
        EXPECT_EQ(applyEdits(text, finding.fixes[0].edits), renamed) << width;
    }
}

TEST(Fixes, ADuplicateTransitionIsRemovedWithItsLine) {
    CheckResult result = checkText(fixable[11], CheckOptions{});
    const Finding& finding = onlyFinding(result, Code::DUPLICATE_TRANSITION);
    ASSERT_EQ(finding.fixes.size(), 1u);
    // The second of three transitions on open goes, together with its newline, so no blank line
    // remains. The third is also a duplicate but stays, because this fix belongs to the first
    // finding only.
    EXPECT_EQ(applyEdits(fixable[11], finding.fixes[0].edits),
              door + "{\n  Closed {\n    open Opened {}\n    open Opened x\n  }\n  Opened *\n}\n");
}

TEST(Fixes, EditsApplyFromTheEndAndSkipWhatOverlaps) {
    // An edit is line, column, end line, end column and replacement, with the end exclusive. The
    // edits are listed in reverse order here, and the second, with equal start and end, is a pure
    // insertion before "b".
    EXPECT_EQ(applyEdits("ab\ncd\n", {{2, 1, 2, 2, "X"}, {1, 2, 1, 2, "Y"}}), "aYb\nXd\n");
    // Both ranges contain the "b". The expected text has neither "b" nor "Z": the removal of "ab"
    // stands and the replacement inside it leaves no trace.
    EXPECT_EQ(applyEdits("abc\n", {{1, 1, 1, 3, ""}, {1, 2, 1, 3, "Z"}}), "c\n");
    EXPECT_EQ(applyEdits("abc\n", {{9, 1, 9, 1, "Z"}}), "abc\n");
}

// The first fix of each leaves a description with no finding at all.
TEST(Fixes, BracesFromTheLayoutAndANearSuperStateLeaveAnAcceptedDescription) {
    // Pairs a description with the text after the first fix of its first finding. In the first row
    // "taken Idle" gains "{}", while "repair Idle thank" stays as it is, since a single action
    // needs no braces.
    struct Case {
        std::string description;
        std::string fixed;
    } cases[] = {
        {fixable[20], door + "{\n  Idle {\n    taken Idle {}\n    repair Idle thank\n  }\n}\n"},
        {door + "{\n  Closed {\n    open Opened\n    lock Locked bolt\n  }\n  Opened *\n  Locked "
                "*\n}\n",
         door + "{\n  Closed {\n    open Opened {}\n    lock Locked bolt\n  }\n  Opened *\n  "
                "Locked *\n}\n"},
        {door + "{\n  Closed open Opened\n  Opened close Closed {}\n}\n",
         door + "{\n  Closed open Opened {}\n  Opened close Closed {}\n}\n"},
        // Every head of the misspelt name is corrected at once.
        {fixable[21],
         door + "{\n  (Powered) *\n  Idle : Powered { on Busy {} }\n  Busy : Powered *\n}\n"},
        {fixable[22], door + "Version 1\\\"; int k;//\n{\n  Closed *\n}\n"},
    };
    for (const Case& c : cases) {
        CheckResult before = checkText(c.description, CheckOptions{});
        // These two checks are fatal because the next step calls front() on both lists.
        ASSERT_FALSE(before.findings.empty()) << c.description;
        ASSERT_FALSE(before.findings.front().fixes.empty()) << c.description;
        std::string fixed = applyEdits(c.description, before.findings.front().fixes.front().edits);
        EXPECT_EQ(fixed, c.fixed);
        // Stricter than the first test of the fixes, which lets other findings remain: here not
        // even a warning may be left.
        EXPECT_TRUE(checkText(fixed, CheckOptions{}).findings.empty()) << fixed;
    }
}
