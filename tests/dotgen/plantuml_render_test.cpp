// fsm2dot's PlantUML diagrams rendered by PlantUML itself: the examples, the drawn descriptions
// of tests/dotgen, a fixture of names PlantUML would misread, and sixty generated machines (the
// largest with the ranking that the README gives for large nested machines). PlantUML
// must render every one to SVG with status 0 and not one message, and the picture must show what
// the machine has, read off the model and not off the diagram: every state's name once and every
// transition's label, an arrow for each transition between the two states, the start arrow to the
// initial state, a frame for each super state with sub states, and each sub state's name inside
// its super state's frame. PlantUML's SVG names each frame and arrow in a comment by the ids that
// the diagram declares, which the test maps back to the names.
#include "analysis/analysis.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace fsm2cpp;

namespace {

// What the picture of a machine must show, by state name.
struct Expected {
    std::multiset<std::string> texts;
    std::multiset<std::pair<std::string, std::string>> arrows; // "*start" for the start point
    std::set<std::string> frames;
    std::map<std::string, std::string> superStateOf;
};

void addStates(const State* first, Expected& expected) {
    for (const State* state = first; state != nullptr; state = state->next) {
        std::string name(state->name->name());
        expected.texts.insert(name);
        if (state->superState != nullptr)
            expected.superStateOf[name] = std::string(state->superState->name->name());
        if (isAbstract(state->kind) && state->subStates != nullptr)
            expected.frames.insert(name);
        for (const Transition* t = state->transitions; t != nullptr; t = t->next) {
            std::string label(t->event->name());
            std::vector<std::string> actions;
            for (const Action* action = t->actions; action != nullptr; action = action->next)
                actions.emplace_back(action->name->name());
            for (std::size_t i = 0; i < actions.size(); ++i)
                label += (i == 0 ? " / " : ", ") + actions[i];
            expected.texts.insert(label);
            expected.arrows.insert({name, std::string(t->target->name())});
        }
        addStates(state->subStates, expected);
    }
}

Expected expectedPicture(const std::string& description) {
    Analysis analysis = analyze(description);
    Expected expected;
    addStates(analysis.model->topStates, expected);
    const State* initial = analysis.model->findState(startingStateName(*analysis.model));
    if (initial != nullptr && isConcrete(initial->kind))
        expected.arrows.insert({"*start", std::string(initial->name->name())});
    return expected;
}

std::string xmlText(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities)
        for (std::size_t at = text.find(entity); at != std::string::npos;
             at = text.find(entity, at + 1))
            text.replace(at, std::string(entity).size(), character);
    return text;
}

double attribute(const std::string& tag, const std::string& name) {
    std::smatch match;
    std::regex pattern(" " + name + "=\"([-0-9.]+)\"");
    if (!std::regex_search(tag, match, pattern))
        return 0;
    return std::stod(match[1]);
}

struct Text {
    std::string content;
    double x, y;
};

struct Frame {
    double left, top, right, bottom;
    bool holds(const Text& text) const {
        return text.x > left && text.x < right && text.y > top && text.y < bottom;
    }
};

// What PlantUML drew, by the ids of the diagram.
struct Picture {
    std::vector<Text> texts;
    std::multiset<std::pair<std::string, std::string>> arrows;
    std::map<std::string, Frame> frames; // by the name shown
};

// A frame is drawn as its outline, its body and the line under its name bar, then its name; a
// state's box as an outline and its name, an empty composite's with a line between.
Picture readSvg(const std::string& svg) {
    Picture picture;
    std::regex element("<(rect|line|text|path|polygon|ellipse)\\b([^>]*)>(?:([^<]*)</text>)?");
    std::vector<std::pair<std::string, std::string>> drawn; // each element's kind and tag
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element);
         it != std::sregex_iterator(); ++it) {
        std::string kind = (*it)[1], tag = (*it)[2];
        if (kind == "text") {
            Text text{xmlText((*it)[3]), attribute(tag, "x"), attribute(tag, "y")};
            std::size_t n = drawn.size();
            if (n >= 3 && drawn[n - 1].first == "line" && drawn[n - 2].first == "rect" &&
                drawn[n - 3].first == "rect") {
                const std::string& outline = drawn[n - 3].second;
                double left = attribute(outline, "x"), top = attribute(outline, "y");
                picture.frames[text.content] = {left, top, left + attribute(outline, "width"),
                                                top + attribute(outline, "height")};
            }
            picture.texts.push_back(text);
        }
        drawn.emplace_back(kind, tag);
    }
    std::regex link("<!--MD5=\\[[0-9a-f]+\\]\nlink (\\S+) to (\\S+)-->");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), link); it != std::sregex_iterator();
         ++it)
        picture.arrows.insert({(*it)[1], (*it)[2]});
    return picture;
}

// The ids the diagram declares, each with the name it shows: "state Name" or
// "state "label" as id", "~" taken out of the label as PlantUML takes it.
std::map<std::string, std::string> declaredNames(const std::string& diagram) {
    std::map<std::string, std::string> names{{"*start", "*start"}};
    std::regex declaration("(^|\n) *state (?:\"([^\"]*)\" as )?([^ \n{]+)");
    for (auto it = std::sregex_iterator(diagram.begin(), diagram.end(), declaration);
         it != std::sregex_iterator(); ++it) {
        std::string label = (*it)[2].matched ? std::string((*it)[2]) : std::string((*it)[3]);
        label.erase(std::remove(label.begin(), label.end(), '~'), label.end());
        EXPECT_TRUE(names.emplace((*it)[3], label).second) << "declared twice: " << (*it)[3];
    }
    return names;
}

// What one multiset holds beyond the other, for a message.
template <typename Item>
std::string beyond(const std::multiset<Item>& some, const std::multiset<Item>& others,
                   std::string (*show)(const Item&)) {
    std::vector<Item> extra;
    std::set_difference(some.begin(), some.end(), others.begin(), others.end(),
                        std::back_inserter(extra));
    std::string text;
    for (const Item& item : extra)
        text += " '" + show(item) + "'";
    return text.empty() ? " none" : text;
}

std::string showText(const std::string& text) {
    return text;
}

std::string showArrow(const std::pair<std::string, std::string>& arrow) {
    return arrow.first + " -> " + arrow.second;
}

void checkPicture(const std::string& name, const std::string& description,
                  const std::string& diagram, const std::string& svg) {
    SCOPED_TRACE(name);
    Expected expected = expectedPicture(description);
    Picture picture = readSvg(svg);
    std::map<std::string, std::string> names = declaredNames(diagram);
    auto nameOf = [&](const std::string& id) {
        auto found = names.find(id);
        return found == names.end() ? "undeclared " + id : found->second;
    };

    std::multiset<std::string> texts;
    for (const Text& text : picture.texts)
        texts.insert(text.content);
    EXPECT_TRUE(texts == expected.texts)
        << "missing:" << beyond(expected.texts, texts, showText)
        << "; not expected:" << beyond(texts, expected.texts, showText);
    std::multiset<std::pair<std::string, std::string>> arrows;
    for (const auto& [from, to] : picture.arrows)
        arrows.insert({nameOf(from), nameOf(to)});
    EXPECT_TRUE(arrows == expected.arrows)
        << "missing:" << beyond(expected.arrows, arrows, showArrow)
        << "; not expected:" << beyond(arrows, expected.arrows, showArrow);
    const std::map<std::string, Frame>& frames = picture.frames;
    std::set<std::string> frameNames;
    for (const auto& entry : frames)
        frameNames.insert(entry.first);
    EXPECT_EQ(frameNames, expected.frames);
    for (const auto& [state, superState] : expected.superStateOf) {
        auto frame = frames.find(superState);
        if (frame == frames.end())
            continue; // reported above
        bool inside = std::any_of(picture.texts.begin(), picture.texts.end(), [&](const Text& t) {
            return t.content == state && frame->second.holds(t);
        });
        EXPECT_TRUE(inside) << state << " is drawn outside the frame of " << superState;
    }
}

struct Case {
    std::string name;
    std::string description;
    std::vector<std::string> options;
};

// The generated machines' first line says how many states each has.
std::size_t statesOf(const std::string& description) {
    return std::strtoul(description.c_str() + std::string("// draws: ").size(), nullptr, 10);
}

// Above this many states, some of the generated machines are more than PlantUML's layout can
// place in Graphviz's default ranking.
constexpr std::size_t largestPlainLayout = 50;

// The repository's descriptions, two fixtures, and the generated machines of at most
// largestPlainLayout states; or with large, the generated machines above it.
std::vector<Case> cases(const std::string& work, bool large) {
    std::vector<fs::path> files;
    if (!large)
        for (const char* folder :
             {"examples/door", "examples/lamp", "examples/player", "tests/dotgen"})
            for (const auto& entry : fs::directory_iterator(fs::path(SOURCE_DIRECTORY) / folder))
                if (entry.path().extension() == ".fsm")
                    files.push_back(entry.path());
    fs::create_directories(work + "/generated");
    RunOptions generate;
    generate.arguments = {work + "/generated", "60", "37"};
    EXPECT_EQ(runProgram(RANDOM_MACHINES_BINARY, "", generate).exitStatus, 0);
    for (const auto& entry : fs::directory_iterator(work + "/generated"))
        if ((statesOf(readFile(entry.path().string())) > largestPlainLayout) == large)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<Case> all;
    for (const fs::path& file : files)
        all.push_back({file.parent_path().filename().string() + "_" + file.stem().string(),
                       readFile(file.string()),
                       {}});
    if (large)
        return all;
    all.push_back({"misread_names",
                   "{ remove { e a__b { } } a__b { x__y__z s1 {} } s1 { e Remove {} } Remove * "
                   "(Hide) { } (State) { go Note { } } Note : State { } }",
                   {"--highlight=a__b"}});
    all.push_back({"highlighted_sub_state",
                   readFile(std::string(SOURCE_DIRECTORY) + "/tests/dotgen/alarm.fsm"),
                   {"--highlight=Ringing"}});
    return all;
}

// A missing PlantUML fails the test under CI, where scripts/install-test-tools.sh ran, and
// skips it elsewhere.
#define REQUIRE_PLANTUML(plantuml)                                                                 \
    std::string plantuml = programOnPath("plantuml");                                              \
    if (plantuml.empty()) {                                                                        \
        if (std::getenv("CI") != nullptr)                                                          \
            FAIL() << "plantuml is not installed (scripts/install-test-tools.sh installs it)";     \
        GTEST_SKIP() << "SKIPPED: plantuml is not installed "                                      \
                        "(scripts/install-test-tools.sh installs it)";                             \
    }

// Draws every case, renders them all in one run of PlantUML, so that Java starts once, with
// the shell's assignments before it (none, or the environment a user sets), and checks each
// picture.
void renderAndCheck(const std::string& plantuml, const std::string& work,
                    const std::vector<Case>& all, const std::string& environment) {
    ASSERT_FALSE(all.empty());
    std::string commandLine = environment + " \"$0\" -tsvg";
    for (const Case& drawn : all) {
        RunOptions options;
        options.arguments = drawn.options;
        options.arguments.push_back("--format=plantuml");
        RunResult diagram = runProgram(FSM2DOT_BINARY, drawn.description, options);
        ASSERT_EQ(diagram.exitStatus, 0) << drawn.name << ": " << diagram.standardError;
        writeFile(work + "/" + drawn.name + ".puml", diagram.standardOutput);
        commandLine += " '" + work + "/" + drawn.name + ".puml'";
    }
    RunResult rendered = runFromShell(plantuml, commandLine, "");
    ASSERT_EQ(rendered.exitStatus, 0) << rendered.standardOutput << rendered.standardError;
    EXPECT_EQ(rendered.standardOutput + rendered.standardError, "");
    for (const Case& drawn : all) {
        std::string base = work + "/" + drawn.name;
        checkPicture(drawn.name, drawn.description, readFile(base + ".puml"),
                     readFile(base + ".svg"));
    }
}

TEST(PlantUml, RendersEveryDiagramWithEveryStateAndTransition) {
    REQUIRE_PLANTUML(plantuml);
    TemporaryDirectory work;
    renderAndCheck(plantuml, work.path(), cases(work.path(), false), "");
}

// PlantUML lays a diagram out with Graphviz's dot in its default ranking, which fails on some
// machines with many transitions across nested composite states ("trouble in init_rank", which
// PlantUML does not report: states land in the wrong frames and labels go missing). The
// README's remedy: GRAPHVIZ_DOT names a dot that ranks with newrank, as fsm2dot's own graphs do.
TEST(PlantUml, RendersLargeNestedMachinesWithTheNewRanking) {
    REQUIRE_PLANTUML(plantuml);
    std::string dot = programOnPath("dot");
    ASSERT_FALSE(dot.empty()) << "PlantUML needs Graphviz's dot";
    TemporaryDirectory work;
    std::string wrapper = work.path() + "/dot-newrank";
    writeFile(wrapper, "#!/bin/sh\nexec dot -Gnewrank=true \"$@\"\n");
    fs::permissions(wrapper, fs::perms::owner_all);
    renderAndCheck(plantuml, work.path(), cases(work.path(), true),
                   "GRAPHVIZ_DOT='" + wrapper + "'");
}

} // namespace
