// fsm2dot's graphs laid out by Graphviz's dot, the judge of whether they render: every
// description of the repository, four hundred generated ones and a few large ones of a
// benchmark's shape must give an SVG picture with status 0 and not one message, each within
// a time budget that a layout taking tens of seconds breaks. dot's layout (-Tjson) then shows where
// each text and arrow was put: no label may lie across a cluster's frame, the start arrow must not
// end where a transition into the initial state ends, and an edge that starts or ends at a frame
// (a transition of a super state, or one to a super state) must meet that frame well away from
// every state's box, so that it cannot be read as that state's.
#include "support/process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A missing Graphviz fails the test under CI, where scripts/install-test-tools.sh ran, and
// skips it elsewhere.
#define REQUIRE_DOT(dot)                                                                           \
    std::string dot = programOnPath("dot");                                                        \
    if (dot.empty()) {                                                                             \
        if (std::getenv("CI") != nullptr)                                                          \
            FAIL() << "Graphviz's dot is not installed";                                           \
        GTEST_SKIP() << "SKIPPED: Graphviz's dot is not installed "                                \
                        "(scripts/install-test-tools.sh installs it)";                             \
    }

struct Box {
    double left, bottom, right, top;

    bool overlaps(const Box& other) const {
        return left < other.right && other.left < right && bottom < other.top && other.bottom < top;
    }
    bool contains(const Box& other) const {
        return left <= other.left && other.right <= right && bottom <= other.bottom &&
               other.top <= top;
    }
    // How far a point lies from the box's outline.
    double distanceToOutline(double x, double y) const {
        double outside =
            std::hypot(std::max({left - x, 0.0, x - right}), std::max({bottom - y, 0.0, y - top}));
        if (outside > 0)
            return outside;
        return std::min({x - left, right - x, y - bottom, top - y});
    }
};

std::vector<double> numbersIn(const std::string& text) {
    std::vector<double> numbers;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, ','))
        numbers.push_back(std::stod(item));
    return numbers;
}

Box boundingBox(const std::string& text) {
    std::vector<double> n = numbersIn(text);
    return {n.at(0), n.at(1), n.at(2), n.at(3)};
}

struct Cluster {
    std::string name;
    Box box;
    std::vector<int> nodes; // every node inside, nested clusters' too
};

struct Point {
    double x, y;
};

// The points of an edge's "pos": its spline, and its arrow's tip after "e,".
struct EdgeEnds {
    Point first;
    Point last;
};

EdgeEnds endsOf(const std::string& position) {
    std::istringstream in(position);
    std::string item;
    std::vector<Point> points;
    std::optional<Point> arrowTip;
    while (in >> item) {
        bool tip = item.rfind("e,", 0) == 0;
        if (tip || item.rfind("s,", 0) == 0)
            item = item.substr(2);
        std::vector<double> n = numbersIn(item);
        if (tip)
            arrowTip = Point{n.at(0), n.at(1)};
        else
            points.push_back({n.at(0), n.at(1)});
    }
    return {points.front(), arrowTip ? *arrowTip : points.back()};
}

// The checks beyond the ones every picture passes. The start arrow comes in at a corner of the
// initial state's box, where a transition seldom ends; seldom is not never (about one generated
// machine in twenty-five), so that check is for the repository's pictures. A super state's
// transitions start well away from every state's box except in the form of the largest
// machines, which draws them from the first state in the frame.
struct Checks {
    bool startArrow = false;
    bool clearance = true;
};

// What dot's layout shows wrong in one picture, one line per fault.
class LayoutReview {
  public:
    explicit LayoutReview(const json& layout) : edges_(layout.value("edges", json::array())) {
        for (const json& object : layout.value("objects", json::array())) {
            std::string name = object.value("name", "");
            if (object.contains("bb") && name.rfind("cluster", 0) == 0)
                clusters_.push_back({name, boundingBox(object["bb"].get<std::string>()),
                                     object.value("nodes", std::vector<int>{})});
            else if (object.contains("pos"))
                nodes_[object["_gvid"].get<int>()] = object;
        }
        for (const auto& [id, node] : nodes_)
            if (isStateBox(node))
                stateBoxes_.push_back({node.value("name", ""), nodeBox(node)});
    }

    std::vector<std::string> faults(const Checks& checks) {
        checkLabelNodes();
        checkEdgeLabels();
        if (checks.startArrow)
            checkStartArrow();
        checkFrames(checks.clearance);
        return faults_;
    }

  private:
    // Where dot wrote a label's text, as wide as dot measured it, from the baseline up to the
    // font's size: the operations "F" (font) and "T" (text) of an xdot drawing.
    static Box textBox(const json& drawing) {
        double size = 14;
        for (const json& operation : drawing) {
            if (operation.value("op", "") == "F")
                size = operation.value("size", 14.0);
            if (operation.value("op", "") != "T")
                continue;
            double x = operation["pt"][0].get<double>(), y = operation["pt"][1].get<double>();
            double width = operation.value("width", 0.0);
            return {x - width / 2, y - size / 4, x + width / 2, y + size * 3 / 4};
        }
        return {0, 0, 0, 0};
    }

    // A transition's text node lies inside exactly the frames of the clusters that hold it.
    void checkLabelNodes() {
        for (const auto& [id, node] : nodes_) {
            std::string name = node.value("name", "");
            if (name.rfind("_t", 0) != 0)
                continue;
            Box box = textBox(node.value("_ldraw_", json::array()));
            for (const Cluster& cluster : clusters_) {
                bool member = std::find(cluster.nodes.begin(), cluster.nodes.end(), id) !=
                              cluster.nodes.end();
                if (member ? !cluster.box.contains(box) : box.overlaps(cluster.box))
                    faults_.push_back("label \"" + node.value("label", "") + "\" lies across " +
                                      cluster.name);
            }
        }
    }

    // An edge's own label lies inside a frame or clear of it.
    void checkEdgeLabels() {
        for (const json& edge : edges_) {
            if (!edge.contains("_ldraw_"))
                continue;
            Box box = textBox(edge["_ldraw_"]);
            for (const Cluster& cluster : clusters_)
                if (box.overlaps(cluster.box) && !cluster.box.contains(box))
                    faults_.push_back("label \"" + edge.value("label", "") + "\" lies across " +
                                      cluster.name);
        }
    }

    // A state's box: not a text node, not the start point, not a super state's point.
    static bool isStateBox(const json& node) {
        std::string name = node.value("name", "");
        return name.rfind("_t", 0) != 0 && name != "_start" && node.value("shape", "") != "point";
    }

    // A node's box, from its middle and its size in inches.
    static Box nodeBox(const json& node) {
        std::vector<double> middle = numbersIn(node["pos"].get<std::string>());
        double halfWidth = std::stod(node.value("width", "0")) * 36;
        double halfHeight = std::stod(node.value("height", "0")) * 36;
        return {middle.at(0) - halfWidth, middle.at(1) - halfHeight, middle.at(0) + halfWidth,
                middle.at(1) + halfHeight};
    }

    std::string nameOf(int id) const {
        auto found = nodes_.find(id);
        return found == nodes_.end() ? "" : found->second.value("name", "");
    }

    // The start arrow's tip stands apart from the tip of every other arrow into the same state.
    void checkStartArrow() {
        const json* start = nullptr;
        for (const json& edge : edges_)
            if (nameOf(edge["tail"].get<int>()) == "_start")
                start = &edge;
        if (start == nullptr)
            return;
        Point tip = endsOf((*start)["pos"].get<std::string>()).last;
        for (const json& edge : edges_) {
            if (&edge == start || edge["head"] != (*start)["head"])
                continue;
            Point other = endsOf(edge["pos"].get<std::string>()).last;
            if (std::hypot(tip.x - other.x, tip.y - other.y) < 8)
                faults_.push_back("the start arrow ends where the arrow from " +
                                  nameOf(edge["tail"].get<int>()) + " ends");
        }
    }

    // An edge with ltail starts on its cluster's frame, one with lhead ends on it. Where a super
    // state's transition starts, it stands at least frameClearance points from every state's
    // box: that is the end at ltail of an edge written forward, or at lhead of the edge that
    // ends a backward transition's path at its state, drawn without arrows (dir=none).
    void checkFrames(bool clearance) {
        for (const json& edge : edges_) {
            EdgeEnds ends = endsOf(edge["pos"].get<std::string>());
            std::string direction = edge.value("dir", "");
            for (const char* attribute : {"ltail", "lhead"}) {
                if (!edge.contains(attribute))
                    continue;
                bool atTail = std::string(attribute) == "ltail";
                bool transitionStart = atTail ? direction != "back" : direction == "none";
                std::string frame = edge[attribute].get<std::string>();
                auto cluster = std::find_if(clusters_.begin(), clusters_.end(),
                                            [&](const Cluster& c) { return c.name == frame; });
                Point end = atTail ? ends.first : ends.last;
                if (cluster == clusters_.end() || cluster->box.distanceToOutline(end.x, end.y) > 2)
                    faults_.push_back(std::string("an edge with ") + attribute + "=" + frame +
                                      " does not meet its frame");
                if (clearance && transitionStart)
                    checkClearance(end, frame);
            }
        }
    }

    // A super state's transition starts well away from every state's box.
    void checkClearance(Point start, const std::string& frame) {
        for (const auto& [name, box] : stateBoxes_) {
            double distance = box.distanceToOutline(start.x, start.y);
            if (distance < frameClearance || box.contains({start.x, start.y, start.x, start.y}))
                faults_.push_back("a transition of " + frame + " starts " +
                                  std::to_string(distance) + " points from " + name);
        }
    }

    static constexpr double frameClearance = 15;

    json edges_;
    std::vector<std::pair<std::string, Box>> stateBoxes_;
    std::vector<Cluster> clusters_;
    std::map<int, json> nodes_;
    std::vector<std::string> faults_;
};

// dot lays a machine of 250 states out in well under a second; one that takes longer than
// this has gone wrong, as layouts of the larger machines did when they took minutes.
constexpr int dotSeconds = 20;

// Draws the description with fsm2dot and lays the graph out with dot, as SVG and as JSON, under
// coreutils' timeout, which ends dot when its time is up.
void expectRendersCleanly(const std::string& dot, const std::string& description,
                          const Checks& checks = {}) {
    RunResult graph = runProgram(FSM2DOT_BINARY, description);
    ASSERT_EQ(graph.exitStatus, 0) << graph.standardError;
    std::string timeout = programOnPath("timeout");
    ASSERT_FALSE(timeout.empty()) << "coreutils' timeout is not installed";
    RunOptions toSvgAndJson;
    toSvgAndJson.arguments = {
        "--kill-after=5", std::to_string(dotSeconds), dot, "-Tsvg", "-o", "picture.svg", "-Tjson"};
    RunResult layout = runProgram(timeout, graph.standardOutput, toSvgAndJson);
    ASSERT_NE(layout.exitStatus, 124) << "dot took longer than " << dotSeconds << " s";
    ASSERT_NE(layout.signal, SIGKILL) << "dot took longer than " << dotSeconds << " s";
    EXPECT_EQ(layout.exitStatus, 0);
    EXPECT_EQ(layout.standardError, "");
    EXPECT_NE(layout.files["picture.svg"].find("</svg>"), std::string::npos);
    if (layout.exitStatus != 0)
        return;
    LayoutReview review(json::parse(layout.standardOutput));
    for (const std::string& fault : review.faults(checks))
        ADD_FAILURE() << fault;
}

std::vector<fs::path> descriptionsIn(const fs::path& directory) {
    std::vector<fs::path> found;
    if (fs::is_directory(directory))
        for (const auto& entry : fs::recursive_directory_iterator(directory))
            if (entry.is_regular_file() && entry.path().extension() == ".fsm")
                found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

TEST(Fsm2dotRender, EveryDescriptionOfTheRepositoryRendersCleanly) {
    REQUIRE_DOT(dot);
    std::size_t count = 0;
    for (const char* folder : {"tests/dotgen", "tests/programs/fsm2cpp/golden", "examples"})
        for (const fs::path& description : descriptionsIn(fs::path(SOURCE_DIRECTORY) / folder)) {
            SCOPED_TRACE(description.string());
            expectRendersCleanly(dot, readFile(description.string()), {true});
            ++count;
        }
    EXPECT_GE(count, 8u);
}

// Four hundred machines from one seed, in four parts that ctest runs side by side.
constexpr int generatedCount = 400;
constexpr int parts = 4;

class GeneratedMachines : public ::testing::TestWithParam<int> {};

TEST_P(GeneratedMachines, RenderCleanly) {
    REQUIRE_DOT(dot);
    TemporaryDirectory directory;
    RunOptions options;
    options.arguments = {directory.path(), std::to_string(generatedCount), "20261220"};
    RunResult generated = runProgram(RANDOM_MACHINES_BINARY, "", options);
    ASSERT_EQ(generated.exitStatus, 0) << generated.standardError;
    std::vector<fs::path> descriptions = descriptionsIn(directory.path());
    ASSERT_EQ(descriptions.size(), std::size_t(generatedCount));
    for (std::size_t i = GetParam(); i < descriptions.size(); i += parts) {
        SCOPED_TRACE(descriptions[i].filename().string());
        expectRendersCleanly(dot, readFile(descriptions[i].string()));
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, GeneratedMachines, ::testing::Range(0, parts),
                         [](const auto& info) { return "Part" + std::to_string(info.param); });

// Machines of 150 to 250 states, three transitions each to any state: the shape whose layouts
// once took dot minutes. One per test, so that ctest runs them side by side.
constexpr int largeCount = 4;

class LargeMachines : public ::testing::TestWithParam<int> {};

TEST_P(LargeMachines, RenderCleanlyInTime) {
    REQUIRE_DOT(dot);
    TemporaryDirectory directory;
    RunOptions options;
    options.arguments = {directory.path(), std::to_string(largeCount), "20261220", "large"};
    RunResult generated = runProgram(RANDOM_MACHINES_BINARY, "", options);
    ASSERT_EQ(generated.exitStatus, 0) << generated.standardError;
    std::vector<fs::path> descriptions = descriptionsIn(directory.path());
    ASSERT_EQ(descriptions.size(), std::size_t(largeCount));
    const fs::path& description = descriptions.at(GetParam());
    SCOPED_TRACE(description.filename().string());
    expectRendersCleanly(dot, readFile(description.string()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargeMachines, ::testing::Range(0, largeCount),
                         [](const auto& info) { return "Machine" + std::to_string(info.param); });

// Machines of 400 to 600 states of that shape, whose transitions span too many columns to be
// ranked all: drawn in the form that keeps dot's time to seconds.
TEST(HugeMachines, RenderCleanlyInTime) {
    REQUIRE_DOT(dot);
    TemporaryDirectory directory;
    RunOptions options;
    options.arguments = {directory.path(), "2", "20261220", "huge"};
    RunResult generated = runProgram(RANDOM_MACHINES_BINARY, "", options);
    ASSERT_EQ(generated.exitStatus, 0) << generated.standardError;
    for (const fs::path& description : descriptionsIn(directory.path())) {
        SCOPED_TRACE(description.filename().string());
        std::string text = readFile(description.string());
        ASSERT_NE(runProgram(FSM2DOT_BINARY, text).standardOutput.find("constraint=false"),
                  std::string::npos)
            << "not drawn in the form of the largest machines";
        expectRendersCleanly(dot, text, {false, false});
    }
}

} // namespace
