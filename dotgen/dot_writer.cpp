// The DOT writer. The states are placed first, in drawing order, so that every edge knows which
// node stands for its ends, whether it crosses a cluster's border and in which cluster its label
// belongs; then every node gets a level, the column dot should put it in, from its breadth-first
// depth; the text then reads top to bottom as written: the graph's settings, the states and
// labels with the start point among them, the transitions.
#include "dotgen/dot_writer.h"
#include "dotgen/placement.h"

#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace fsm2cpp {

namespace {

// DOT reads letters, digits and "_", not led by a digit, as a bare ID, except for its keywords,
// which it knows whatever their case.
constexpr std::string_view dotKeywords[] = {"node",    "edge",     "graph",
                                            "digraph", "subgraph", "strict"};

bool isBareId(std::string_view id) {
    if (id.empty() || isAsciiDigit(id[0]))
        return false;
    for (char c : id)
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '_')
            return false;
    for (std::string_view keyword : dotKeywords)
        if (equalsIgnoringCase(id, keyword))
            return false;
    return true;
}

std::string quoted(std::string_view text) {
    std::string result = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            result += '\\';
        result += c;
    }
    result += '"';
    return result;
}

// A name as DOT reads it: bare when it can be, quoted otherwise (a state name with "." in it,
// or one spelled like a keyword).
std::string dotId(std::string_view name) {
    return isBareId(name) ? std::string(name) : quoted(name);
}

std::string clusterId(const State& superState) {
    return dotId("cluster_" + std::string(superState.name->name()));
}

// The breadth-first depth of each node. A search from a node that the earlier searches did not
// reach makes a group of its own, with depths of its own; a transition between two groups joins
// them, shifting the depths of the smaller one so that its head lies one step deeper than its
// tail. Then the depths of the nodes that transitions connect count alike.
class Depths {
  public:
    explicit Depths(std::size_t nodes)
        : depth_(nodes, 0), group_(nodes, unreached), parent_(nodes), shift_(nodes, 0),
          size_(nodes, 1) {
        for (std::size_t i = 0; i < nodes; ++i)
            parent_[i] = i;
    }

    bool reached(std::size_t node) const { return group_[node] != unreached; }

    // headOf(transition) gives the node a transition leads to.
    template <typename Edge, typename HeadOf>
    void search(std::size_t root, const std::vector<std::vector<Edge>>& leaving, HeadOf headOf) {
        std::vector<std::size_t> found{root};
        group_[root] = root;
        for (std::size_t next = 0; next < found.size(); ++next) {
            std::size_t node = found[next];
            for (const Edge& transition : leaving[node]) {
                std::size_t head = headOf(transition);
                if (reached(head))
                    continue;
                depth_[head] = depth_[node] + 1;
                group_[head] = root;
                found.push_back(head);
            }
        }
    }

    void join(std::size_t tail, std::size_t head) {
        std::size_t tailGroup = top(group_[tail]);
        std::size_t headGroup = top(group_[head]);
        if (tailGroup == headGroup)
            return;
        long shift = depthOf(head) - 1 - depthOf(tail); // moves the tail's group
        if (size_[tailGroup] > size_[headGroup]) {
            std::swap(tailGroup, headGroup);
            shift = -shift;
        }
        parent_[tailGroup] = headGroup;
        shift_[tailGroup] = shift;
        size_[headGroup] += size_[tailGroup];
    }

    // Once every transition has joined its ends' groups, the depths of all nodes count alike.
    long depthOf(std::size_t node) const {
        long depth = depth_[node];
        for (std::size_t group = group_[node]; parent_[group] != group; group = parent_[group])
            depth += shift_[group];
        return depth;
    }

  private:
    std::size_t top(std::size_t group) const {
        while (parent_[group] != group)
            group = parent_[group];
        return group;
    }

    static constexpr std::size_t unreached = static_cast<std::size_t>(-1);
    std::vector<long> depth_;         // within the node's own search
    std::vector<std::size_t> group_;  // the search's first node
    std::vector<std::size_t> parent_; // by group: the group it was joined to, or itself
    std::vector<long> shift_;         // by group: what joining added to its depths
    std::vector<std::size_t> size_;   // by group: the nodes of the groups joined to it
};

constexpr std::size_t noCluster = noSuperState;
constexpr std::size_t noPlace = noSuperState;

// dot places one hidden node for every column a ranked edge spans beyond the first; a machine
// whose transitions would span more columns than this keeps its long transitions out of the
// ranking, as dot took minutes to place the hidden nodes of the largest machines.
constexpr long rankedSpanBudget = 2000;

// The room, in points, between a frame and the nodes inside it: twice dot's own, so that an
// edge that leaves a frame by its anchor stands clear of every sub state.
constexpr int frameMargin = 16;

// How a state is drawn. A super state that a transition starts or ends at gets an anchor: a
// node of its own inside its cluster, one column before the cluster's first states, from which
// its transitions leave the frame, away from every sub state. The anchor is drawn as a point
// where the eye must see it: in a cluster with nothing else in it, or where a transition of the
// super state leads into its own frame, which DOT cannot start at the frame; elsewhere it is
// hidden, and its edges start at the frame.
struct DrawnState {
    bool anchor = false;
    bool visiblePoint = false;
    std::size_t depthNode = 0; // the node whose breadth-first depth the state's transitions use
    std::size_t drawnBy = 0;   // the state whose node an edge to or from this state uses
    long level = 0;            // the column, in dot's ranks, that its node should stand in
    // The node that a hidden edge holds this one beside: an anchor stands before its cluster's
    // first node, a node that no transition touches after its cluster's first node.
    std::size_t heldBy = noPlace;
};

// One transition as drawn. An edge that crosses a cluster's frame, or starts or ends at one, or
// runs where a cluster's frame stands beside it, takes its label through a text node of its
// own, placed in the innermost cluster that holds both ends: DOT keeps a cluster's frame clear
// of nodes that are not in it, where it would draw a plain edge label across the frame. A
// self-loop does so too: DOT draws a loop's own label over the loop, and over the next loop of
// the same state.
struct DrawnTransition {
    const Transition* transition;
    std::size_t from;
    std::size_t to;
    bool fromFrame;           // starts at the frame of the super state it belongs to
    bool toFrame;             // ends at the frame of the super state it leads to
    std::size_t labelCluster; // where its text node goes, or noCluster at the top
    bool labelNode;           // whether the label is a text node rather than the edge's own
    std::string labelNodeId;
    bool backward = false; // whether its target stands in an earlier column than its state
    bool ranked = true;    // whether its edges take part in dot's ranking
};

class Drawing {
  public:
    Drawing(const StateModel& model, const DrawingOptions& options)
        : model_(model), options_(options), placed_(model) {
        chooseNodes();
        chooseLevels();
        chooseForm();
        drawTransitions();
        chooseRanking();
        groupLabelNodes();
    }

    std::string text() const;

  private:
    void chooseNodes();
    void chooseLevels();
    void chooseForm();
    void drawTransitions();
    void chooseRanking();
    void groupLabelNodes();
    bool inside(std::size_t state, std::size_t cluster) const {
        return placed_.inside(state, cluster);
    }
    bool isSuperState(std::size_t state) const { return isAbstract(placed_[state].state->kind); }
    std::size_t innermostClusterAround(std::size_t a, std::size_t b) const;
    // Whether a super state stands directly in the cluster (noCluster for the top).
    bool holdsACluster(std::size_t cluster) const {
        return holdsCluster_[cluster == noCluster ? placed_.size() : cluster];
    }
    // Columns, then the order of declaration: every transition and anchor edge points forward
    // in this order or backward, never round a cycle.
    bool standsBefore(std::size_t a, std::size_t b) const {
        return drawn_[a].level != drawn_[b].level ? drawn_[a].level < drawn_[b].level : a < b;
    }
    std::string nodeOf(std::size_t state) const {
        return dotId(placed_[drawn_[state].drawnBy].state->name->name());
    }
    void writeLabelNodes(std::string& out, std::size_t cluster, std::size_t level) const;
    void writeStates(std::string& out) const;
    void writeStart(std::string& out, std::size_t initial) const;
    void writeHoldingEdges(std::string& out) const;
    void writeTransition(std::string& out, const DrawnTransition& drawn) const;

    const StateModel& model_;
    const DrawingOptions& options_;
    Placement placed_;
    std::vector<DrawnState> drawn_;
    bool ranked_ = true;             // whether every transition takes part in dot's ranking
    std::vector<bool> holdsCluster_; // by cluster, the top last
    std::vector<DrawnTransition> transitions_;
    std::vector<std::vector<std::size_t>> labelNodesIn_; // by cluster, the top last
};

void Drawing::chooseNodes() {
    drawn_.resize(placed_.size());
    for (std::size_t i = 0; i < placed_.size(); ++i) {
        const State& state = *placed_[i].state;
        bool empty = isAbstract(state.kind) && state.subStates == nullptr;
        if (empty || (isAbstract(state.kind) && state.transitions != nullptr))
            drawn_[i].anchor = true;
        drawn_[i].visiblePoint = drawn_[i].visiblePoint || empty;
        for (const Transition* transition = state.transitions; transition;
             transition = transition->next) {
            std::size_t target = placed_.placeOf(transition->target->name());
            if (isAbstract(state.kind) && inside(target, i))
                drawn_[i].visiblePoint = true;
            if (isSuperState(target))
                drawn_[target].anchor = true;
        }
    }
    // A super state with sub states takes the depth of its first one, which stands after it; so
    // the choice is made from the last state back.
    for (std::size_t i = placed_.size(); i-- > 0;) {
        bool ownNode = !isSuperState(i) || placed_[i].state->subStates == nullptr;
        drawn_[i].depthNode = ownNode ? i : drawn_[i + 1].depthNode;
    }
}

// Each node's level is twice its breadth-first depth from the initial state, so that a text
// node fits between a state and the next; an anchor stands one level before the first column
// of its cluster. The depths come from a search over the nodes that stand for states, each
// super state's transitions counted from its depth node.
void Drawing::chooseLevels() {
    std::vector<std::vector<const Transition*>> leaving(placed_.size());
    for (std::size_t i = 0; i < placed_.size(); ++i)
        for (const Transition* transition = placed_[i].state->transitions; transition;
             transition = transition->next)
            leaving[drawn_[i].depthNode].push_back(transition);
    auto depthNodeOf = [&](const Transition* transition) {
        return drawn_[placed_.placeOf(transition->target->name())].depthNode;
    };
    std::vector<std::size_t> roots;
    if (const State* initial = model_.findState(startingStateName(model_)))
        roots.push_back(drawn_[placed_.placeOf(initial->name->name())].depthNode);
    for (std::size_t i = 0; i < placed_.size(); ++i)
        roots.push_back(drawn_[i].depthNode);
    Depths depths(placed_.size());
    for (std::size_t root : roots)
        if (!depths.reached(root))
            depths.search(root, leaving, depthNodeOf);
    for (std::size_t node = 0; node < placed_.size(); ++node)
        for (const Transition* transition : leaving[node])
            depths.join(node, depthNodeOf(transition));

    // A node that no transition starts or ends at has no depth of its own; it stands after the
    // first node of its cluster, or of the innermost cluster around it that has one.
    std::vector<bool> connected(placed_.size(), false);
    if (const State* initial = model_.findState(startingStateName(model_)))
        connected[drawn_[placed_.placeOf(initial->name->name())].depthNode] = true;
    for (std::size_t node = 0; node < placed_.size(); ++node)
        for (const Transition* transition : leaving[node])
            connected[node] = connected[depthNodeOf(transition)] = true;

    // From the last state back, so that a cluster's first column is known before its anchor's.
    std::vector<long> firstLevel(placed_.size());
    std::vector<std::size_t> firstNode(placed_.size(), noPlace);
    for (std::size_t i = placed_.size(); i-- > 0;) {
        if (drawn_[i].depthNode == i) {
            drawn_[i].level = 2 * depths.depthOf(i);
            if (connected[i]) {
                firstLevel[i] = drawn_[i].level;
                firstNode[i] = i;
            }
            continue;
        }
        for (std::size_t sub = i + 1; sub < placed_[i].subtreeEnd; sub = placed_[sub].subtreeEnd)
            if (firstNode[sub] != noPlace &&
                (firstNode[i] == noPlace || firstLevel[sub] < firstLevel[i])) {
                firstLevel[i] = firstLevel[sub];
                firstNode[i] = firstNode[sub];
            }
        if (firstNode[i] == noPlace)
            continue; // nothing inside is connected, so neither is the super state
        drawn_[i].level = firstLevel[i] - 1;
        drawn_[i].heldBy = firstNode[i];
        if (drawn_[i].anchor) {
            firstLevel[i] = drawn_[i].level;
            firstNode[i] = i;
        }
    }
    // The innermost cluster around each state, itself included, that has a first node: a
    // cluster stands before its sub states, so one pass from the first state finds them all.
    std::vector<std::size_t> holdingCluster(placed_.size(), noPlace);
    for (std::size_t i = 0; i < placed_.size(); ++i) {
        std::size_t parent = placed_[i].parent;
        std::size_t around = parent == noPlace ? noPlace : holdingCluster[parent];
        holdingCluster[i] = isSuperState(i) && firstNode[i] != noPlace ? i : around;
        if (drawn_[i].depthNode != i || connected[i] || around == noPlace)
            continue;
        drawn_[i].heldBy = firstNode[around];
        drawn_[i].level = drawn_[firstNode[around]].level + 1;
    }
}

// Every transition takes part in dot's ranking unless the machine is so large that the columns
// its transitions span would cost dot minutes (see chooseRanking). Such a machine is drawn
// without hidden edges and anchors, as the layout of the largest machines was before them: a
// super state's point, where it has one, is a node of its own depth, and any other super state
// is drawn by the first node in its cluster, its edges clipped at the frame. With anchors or
// hidden edges, dot lost edges of the transitions left out of the ranking in most such machines
// ("triangulation failed"); without them, in none of those tried.
void Drawing::chooseForm() {
    long span = 0;
    for (std::size_t i = 0; i < placed_.size(); ++i)
        for (const Transition* transition = placed_[i].state->transitions; transition;
             transition = transition->next)
            span += std::abs(drawn_[placed_.placeOf(transition->target->name())].level -
                             drawn_[i].level);
    ranked_ = span <= rankedSpanBudget;
    if (!ranked_) {
        for (std::size_t i = placed_.size(); i-- > 0;) {
            drawn_[i].anchor = drawn_[i].visiblePoint;
            bool ownNode = !isSuperState(i) || drawn_[i].anchor;
            drawn_[i].depthNode = ownNode ? i : drawn_[i + 1].depthNode;
        }
        chooseLevels();
    }
    for (std::size_t i = placed_.size(); i-- > 0;) {
        bool ownNode = !isSuperState(i) || drawn_[i].anchor;
        drawn_[i].drawnBy = ownNode ? i : drawn_[i + 1].drawnBy;
    }
}

// The innermost of the clusters a and b (noCluster for the top) that holds the other.
std::size_t Drawing::innermostClusterAround(std::size_t a, std::size_t b) const {
    auto depthOf = [&](std::size_t cluster) {
        return cluster == noCluster ? 0 : placed_[cluster].depth + 1;
    };
    while (depthOf(a) > depthOf(b))
        a = placed_[a].parent;
    while (depthOf(b) > depthOf(a))
        b = placed_[b].parent;
    while (a != b) {
        a = placed_[a].parent;
        b = placed_[b].parent;
    }
    return a;
}

// An edge of a super state starts at its cluster's border, one to a super state ends at the
// target cluster's border; DOT allows neither when the other end lies inside that cluster, and
// then the edge starts or ends at the anchor's point.
void Drawing::drawTransitions() {
    holdsCluster_.assign(placed_.size() + 1, false);
    for (const PlacedState& placed : placed_.states())
        if (isAbstract(placed.state->kind))
            holdsCluster_[placed.parent == noCluster ? placed_.size() : placed.parent] = true;
    for (std::size_t from = 0; from < placed_.size(); ++from) {
        for (const Transition* transition : inWrittenOrder(placed_[from].state->transitions)) {
            DrawnTransition drawn{};
            drawn.transition = transition;
            drawn.from = from;
            drawn.to = placed_.placeOf(transition->target->name());
            drawn.fromFrame = isSuperState(from) && !inside(drawn.to, from);
            drawn.toFrame = isSuperState(drawn.to) && !inside(from, drawn.to);
            // The clusters that hold each end as drawn: a frame's end lies in the cluster
            // around that frame, a node's end in the cluster around the node.
            std::size_t tailCluster =
                drawn.fromFrame || !isSuperState(from) ? placed_[from].parent : from;
            std::size_t headCluster =
                drawn.toFrame || !isSuperState(drawn.to) ? placed_[drawn.to].parent : drawn.to;
            drawn.labelCluster = innermostClusterAround(tailCluster, headCluster);
            drawn.labelNode = drawn.fromFrame || drawn.toFrame || tailCluster != headCluster ||
                              from == drawn.to || holdsACluster(drawn.labelCluster);
            drawn.labelNodeId = "_t" + std::to_string(transitions_.size() + 1);
            drawn.backward =
                ranked_ && standsBefore(drawn_[drawn.to].drawnBy, drawn_[from].drawnBy);
            transitions_.push_back(drawn);
        }
    }
}

// dot ranks the nodes, left to right, so that every edge points forward and the edges are as
// short as it can make them. Each transition's edges point forward in the levels' order: one
// whose target stands in an earlier column is written from its target, drawn with the arrow at
// its start, and its text node then stands by its own state, so that its label says where the
// arrow comes from; dot routes it as any other edge, between the nodes, in a lane of its own.
// Each column such an edge spans costs a hidden node that dot must place. In a large machine
// many transitions lead far back, and placing the thousands of hidden nodes they make took dot
// minutes; there only a transition that leads one level deeper ranks its target, and any other
// leaves the ranking alone (constraint=false): it takes its label through a text node, which
// stands right of its state. Once one transition has a text node, all have: dot makes a plain
// label's edge two ranks long, as a text node's two edges are, only where there are no text
// nodes, and the ranks must follow the levels alike.
void Drawing::chooseRanking() {
    if (!ranked_)
        for (DrawnTransition& drawn : transitions_) {
            // A loop's two edges, to its text node and back, keep their ranks: dot turns one of
            // them round and draws the pair as a loop beside the node.
            std::size_t tail = drawn_[drawn.from].drawnBy, head = drawn_[drawn.to].drawnBy;
            drawn.ranked = tail == head || drawn_[head].level == drawn_[tail].level + 2;
            if (!drawn.ranked)
                drawn.labelNode = true;
        }
    bool anyLabelNode = false;
    for (const DrawnTransition& drawn : transitions_)
        anyLabelNode = anyLabelNode || drawn.labelNode;
    if (anyLabelNode)
        for (DrawnTransition& drawn : transitions_)
            drawn.labelNode = true;
}

// The text nodes by the cluster they stand in, the top last, so that writing each cluster's
// costs its own text nodes only.
void Drawing::groupLabelNodes() {
    labelNodesIn_.assign(placed_.size() + 1, {});
    for (std::size_t i = 0; i < transitions_.size(); ++i) {
        std::size_t cluster = transitions_[i].labelCluster;
        if (transitions_[i].labelNode)
            labelNodesIn_[cluster == noCluster ? placed_.size() : cluster].push_back(i);
    }
}

void Drawing::writeLabelNodes(std::string& out, std::size_t cluster, std::size_t level) const {
    for (std::size_t i : labelNodesIn_[cluster == noCluster ? placed_.size() : cluster]) {
        const DrawnTransition& drawn = transitions_[i];
        out += indentation(level) + drawn.labelNodeId + " [shape=plaintext, fontsize=11, label=" +
               quoted(transitionLabel(*drawn.transition)) + "];\n";
    }
}

void Drawing::writeStates(std::string& out) const {
    const State* initial = model_.findState(startingStateName(model_));
    const State* highlighted =
        options_.highlightedState.empty() ? nullptr : model_.findState(options_.highlightedState);
    std::vector<std::size_t> openClusters;
    auto closeClustersBefore = [&](std::size_t index) {
        while (!openClusters.empty() && placed_[openClusters.back()].subtreeEnd <= index) {
            std::size_t cluster = openClusters.back();
            writeLabelNodes(out, cluster, placed_[cluster].depth + 2);
            out += indentation(placed_[cluster].depth + 1) + "}\n";
            openClusters.pop_back();
        }
    };
    for (std::size_t i = 0; i < placed_.size(); ++i) {
        closeClustersBefore(i);
        const PlacedState& placed = placed_[i];
        const State& state = *placed.state;
        std::string indent = indentation(placed.depth + 1);
        if (isConcrete(state.kind)) {
            out += indent + dotId(state.name->name());
            if (&state == highlighted)
                out += " [style=\"rounded,filled,bold\", fillcolor=\"#ffe08a\", penwidth=2.5]";
            out += ";\n";
            if (&state == initial)
                writeStart(out, i);
            continue;
        }
        std::string inner = indentation(placed.depth + 2);
        out += indent + "subgraph " + clusterId(state) + " {\n";
        out += inner + "label=" + quoted(state.name->name()) + ";\n";
        out += inner + "margin=" + std::to_string(frameMargin) + ";\n";
        if (drawn_[i].visiblePoint)
            out += inner + dotId(state.name->name()) + " [shape=point];\n";
        else if (drawn_[i].anchor)
            out += inner + dotId(state.name->name()) + " [shape=point, width=0.01, style=invis];\n";
        openClusters.push_back(i);
    }
    closeClustersBefore(placed_.size());
    writeLabelNodes(out, noCluster, 1);
}

// The initial state as fsm2cpp chooses it; a super state there gets no arrow. The start point
// stands in the initial state's cluster, and its arrow, drawn bold, comes in at the top left
// corner of the box, where the transitions, aimed at the box's middle, seldom end.
void Drawing::writeStart(std::string& out, std::size_t initial) const {
    std::string indent = indentation(placed_[initial].depth + 1);
    std::string name = dotId(placed_[initial].state->name->name());
    out +=
        indent + "_start [shape=circle, style=filled, fillcolor=black, label=\"\", width=0.2];\n";
    out += indent + "_start -> " + name + " [headport=nw, penwidth=2, arrowhead=vee];\n";
}

// An anchor stands one column before its cluster's first node, a node that no transition touches
// one column after it: a hidden edge holds each there.
void Drawing::writeHoldingEdges(std::string& out) const {
    if (!ranked_)
        return;
    for (std::size_t i = 0; i < placed_.size(); ++i) {
        std::size_t holder = drawn_[i].heldBy;
        if (holder == noPlace || (drawn_[i].depthNode != i && !drawn_[i].anchor))
            continue;
        bool before = drawn_[i].depthNode != i;
        out += "  " + nodeOf(before ? i : holder) + " -> " + nodeOf(before ? holder : i) +
               " [style=invis, weight=4];\n";
    }
}

// A backward transition is written from its target to its state, so its edges point forward;
// "dir=back" draws the arrow at the target all the same, and the clipping at a frame goes with
// the end it belongs to.
void Drawing::writeTransition(std::string& out, const DrawnTransition& drawn) const {
    std::string tailFrame = drawn.fromFrame ? clusterId(*placed_[drawn.from].state) : "";
    std::string headFrame = drawn.toFrame ? clusterId(*placed_[drawn.to].state) : "";
    std::string tail = nodeOf(drawn.from);
    std::string head = nodeOf(drawn.to);
    auto edge = [&](const std::string& from, const std::string& to, std::string attributes) {
        out += "  " + from + " -> " + to;
        out += attributes.empty() ? ";\n" : " [" + attributes.substr(2) + "];\n";
    };
    auto clip = [](const char* end, const std::string& frame) {
        return frame.empty() ? std::string() : std::string(", ") + end + "=" + frame;
    };
    std::string ranking = drawn.ranked ? "" : ", constraint=false";
    if (!drawn.labelNode) {
        std::string label = ", label=" + quoted(transitionLabel(*drawn.transition));
        if (drawn.backward)
            edge(head, tail, ", dir=back" + label);
        else
            edge(tail, head, label + ranking);
        return;
    }
    const std::string& text = drawn.labelNodeId;
    if (drawn.backward) {
        edge(head, text, ", dir=back" + clip("ltail", headFrame));
        edge(text, tail, ", dir=none, weight=2" + clip("lhead", tailFrame));
        return;
    }
    // A text node beside its state, where the edge to the target spans more than one step.
    std::size_t tailNode = drawn_[drawn.from].drawnBy, headNode = drawn_[drawn.to].drawnBy;
    bool oneStep = drawn_[headNode].level == drawn_[tailNode].level + 2;
    std::string weight = drawn.ranked && tailNode != headNode && !oneStep ? ", weight=2" : "";
    edge(tail, text, ", arrowhead=none" + weight + clip("ltail", tailFrame));
    edge(text, head, clip("lhead", headFrame) + ranking);
}

std::string Drawing::text() const {
    std::string out = "digraph ";
    if (!model_.fsmName.empty())
        out += dotId(model_.fsmName) + " ";
    out += "{\n";
    out += "  rankdir=LR;\n";
    out += "  compound=true;\n";
    // The ranking that keeps clusters whole: the older one fails on some nestings of clusters
    // with edges between them ("trouble in init_rank").
    out += "  newrank=true;\n";
    out += "  node [shape=box, style=rounded];\n";
    out += "  edge [fontsize=11];\n";
    writeStates(out);
    writeHoldingEdges(out);
    for (const DrawnTransition& drawn : transitions_)
        writeTransition(out, drawn);
    out += "}\n";
    return out;
}

} // namespace

std::string dotGraph(const StateModel& model, const DrawingOptions& options) {
    return Drawing(model, options).text();
}

} // namespace fsm2cpp
