// The list of generated names against the generated files: every identifier that the writers
// put into a header or an implementation file is a C++ keyword, one of the description's names,
// a name composed from them, or a name on the list; and every name on the list is used. So a
// name added to the writers cannot escape the checker, which checks the description against the
// list.
#include "analysis/analysis.h"
#include "check/cxx_names.h"
#include "codegen/generated_names.h"
#include "codegen/generator.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

using namespace fsm2cpp;

namespace {

// The identifiers of C++ text, leaving out string and character literals, comments and the
// names of included headers.
std::set<std::string> identifiersOf(const std::string& text) {
    std::set<std::string> identifiers;
    for (std::size_t at = 0; at < text.size();) {
        char c = text[at];
        if (c == '"' || c == '\'') {
            for (++at; at < text.size() && text[at] != c; ++at)
                if (text[at] == '\\')
                    ++at;
            ++at;
        } else if (text.compare(at, 2, "//") == 0) {
            at = text.find('\n', at);
        } else if (text.compare(at, 10, "#include <") == 0) {
            identifiers.insert("include");
            at = text.find('>', at);
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t end = at;
            while (end < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                ++end;
            identifiers.insert(text.substr(at, end - at));
            at = end;
        } else {
            ++at;
        }
    }
    return identifiers;
}

// The names a description gives, and the names the generated code composes from them.
std::set<std::string> namesOfTheDescription(const StateModel& model) {
    std::set<std::string> names = {model.fsmName, model.contextName};
    std::string fsm = model.fsmName;
    std::string suffix(generated::stateSuffix);
    names.insert(fsm + suffix);
    names.insert(std::string(generated::includeGuardPrefix) + fsm);
    for (const NameEntry* state = model.stateNames.first(); state; state = state->next)
        names.insert(fsm + std::string(state->name()) + suffix);
    for (const NameEntry* event = model.eventNames.first(); event; event = event->next)
        names.insert(std::string(event->name()));
    for (const NameEntry* action = model.actionNames.first(); action; action = action->next) {
        names.insert(std::string(action->name()));
        names.insert(std::string(generated::actionPrefix) + std::string(action->name()));
    }
    return names;
}

const char* const preprocessorWords[] = {"include", "ifndef", "define", "endif"};

} // namespace

TEST(GeneratedNames, EveryNameInTheGeneratedFilesIsTheDescriptionsOrOnTheList) {
    std::set<std::string> used;
    for (const char* name : {"door", "alarm", "lamp", "worked1", "worked2", "empty"}) {
        Analysis analysis = analyze(readFile(SOURCE_DIRECTORY "/tests/programs/fsm2cpp/golden/" +
                                             std::string(name) + ".fsm"));
        ASSERT_TRUE(analysis.inputComplete) << name;
        GeneratedFiles files = generateInMemory(*analysis.model);
        std::set<std::string> own = namesOfTheDescription(*analysis.model);
        for (const std::string* text : {&files.header, &files.implementation})
            for (const std::string& identifier : identifiersOf(*text)) {
                used.insert(identifier);
                bool listed = false;
                for (const GeneratedName& entry : generatedNames)
                    listed = listed || entry.name == identifier;
                bool known = listed || own.count(identifier) > 0 || isCxxKeyword(identifier) ||
                             std::find(std::begin(preprocessorWords), std::end(preprocessorWords),
                                       identifier) != std::end(preprocessorWords);
                EXPECT_TRUE(known) << "'" << identifier << "' in the files of " << name
                                   << " is on no list of codegen/generated_names.h";
            }
    }
    // The list names no more than the writers use: the affixes appear in composed names, and
    // what <stddef.h> declares is there for the checker only.
    for (const GeneratedName& entry : generatedNames) {
        if (entry.scope != NameScope::SYSTEM_HEADER && entry.kind != NameKind::AFFIX) {
            EXPECT_EQ(used.count(std::string(entry.name)), 1u) << entry.name;
        }
    }
}

TEST(GeneratedNames, TheIdentifiersOfCxxText) {
    EXPECT_EQ(identifiersOf("#include <a.h>\nint a_1 = f(\"b c\", 'd'); // e\nx::y"),
              (std::set<std::string>{"include", "int", "a_1", "f", "x", "y"}));
}
