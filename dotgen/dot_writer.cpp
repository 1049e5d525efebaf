// The DOT writer. The states are placed first, in drawing order, so that every edge knows which
// node stands for its ends, whether it crosses a cluster's border and in which cluster its label
// belongs; the text then reads top to bottom as written: the graph's settings, the states and
// labels with the start point among them, the transitions.
#include "dotgen/dot_writer.h"
#include "dotgen/placement.h"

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

constexpr std::size_t noCluster = noSuperState;

// How a state is drawn. A super state gets a point of its own inside its cluster when the
// cluster would otherwise be empty, or when one of its transitions leads into the cluster: DOT
// cannot start such an edge at the cluster's border, so it starts at the point.
struct DrawnState {
    bool ownPoint = false;
    std::size_t drawnBy = 0; // the state whose node an edge to or from this state uses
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
    bool ranksHead = false; // whether the edge into its head takes part in dot's ranking
};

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
    template <typename HeadOf>
    void search(std::size_t root, const std::vector<std::vector<std::size_t>>& leaving,
                HeadOf headOf) {
        std::vector<std::size_t> found{root};
        group_[root] = root;
        for (std::size_t next = 0; next < found.size(); ++next) {
            std::size_t node = found[next];
            for (std::size_t transition : leaving[node]) {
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

    bool oneStepDeeper(std::size_t tail, std::size_t head) const {
        return top(group_[tail]) == top(group_[head]) && depthOf(head) == depthOf(tail) + 1;
    }

  private:
    std::size_t top(std::size_t group) const {
        while (parent_[group] != group)
            group = parent_[group];
        return group;
    }
    long depthOf(std::size_t node) const {
        long depth = depth_[node];
        for (std::size_t group = group_[node]; parent_[group] != group; group = parent_[group])
            depth += shift_[group];
        return depth;
    }

    static constexpr std::size_t unreached = static_cast<std::size_t>(-1);
    std::vector<long> depth_;         // within the node's own search
    std::vector<std::size_t> group_;  // the search's first node
    std::vector<std::size_t> parent_; // by group: the group it was joined to, or itself
    std::vector<long> shift_;         // by group: what joining added to its depths
    std::vector<std::size_t> size_;   // by group: the nodes of the groups joined to it
};

class Drawing {
  public:
    explicit Drawing(const StateModel& model) : model_(model), placed_(model) {
        chooseNodes();
        drawTransitions();
        chooseRankingEdges();
        groupLabelNodes();
    }

    std::string text() const;

  private:
    void chooseNodes();
    void drawTransitions();
    void chooseRankingEdges();
    void groupLabelNodes();
    bool inside(std::size_t state, std::size_t cluster) const {
        return placed_.inside(state, cluster);
    }
    std::size_t innermostClusterAround(std::size_t a, std::size_t b) const;
    // Whether a super state stands directly in the cluster (noCluster for the top).
    bool holdsACluster(std::size_t cluster) const {
        return holdsCluster_[cluster == noCluster ? placed_.size() : cluster];
    }
    std::string nodeOf(std::size_t state) const {
        return dotId(placed_[drawn_[state].drawnBy].state->name->name());
    }
    void writeLabelNodes(std::string& out, std::size_t cluster, std::size_t level) const;
    void writeStates(std::string& out) const;
    void writeStart(std::string& out, std::size_t initial) const;
    void writeTransitions(std::string& out) const;

    const StateModel& model_;
    Placement placed_;
    std::vector<DrawnState> drawn_;
    std::vector<bool> holdsCluster_; // by cluster, the top last
    std::vector<DrawnTransition> transitions_;
    std::vector<std::vector<std::size_t>> labelNodesIn_; // by cluster, the top last
};

void Drawing::chooseNodes() {
    drawn_.resize(placed_.size());
    for (std::size_t i = 0; i < placed_.size(); ++i) {
        const State& state = *placed_[i].state;
        if (!isAbstract(state.kind))
            continue;
        bool ownPoint = state.subStates == nullptr;
        for (const Transition* transition = state.transitions; transition && !ownPoint;
             transition = transition->next)
            ownPoint = inside(placed_.placeOf(transition->target->name()), i);
        drawn_[i].ownPoint = ownPoint;
    }
    // Without a point of its own a super state is drawn by the first node inside its cluster,
    // which stands after it; so the choice is made from the last state back.
    for (std::size_t i = placed_.size(); i-- > 0;) {
        drawn_[i].drawnBy =
            isConcrete(placed_[i].state->kind) || drawn_[i].ownPoint ? i : drawn_[i + 1].drawnBy;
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
// then the edge starts at the super state's own point.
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
            drawn.fromFrame = isAbstract(placed_[from].state->kind) && !inside(drawn.to, from);
            drawn.toFrame = isAbstract(placed_[drawn.to].state->kind) && !inside(from, drawn.to);
            // The clusters that hold each end as drawn: a frame's end lies in the cluster
            // around that frame, a node's end in the cluster around the node.
            std::size_t tailCluster = drawn.fromFrame || isConcrete(placed_[from].state->kind)
                                          ? placed_[from].parent
                                          : from;
            std::size_t headCluster = drawn.toFrame || isConcrete(placed_[drawn.to].state->kind)
                                          ? placed_[drawn.to].parent
                                          : drawn.to;
            drawn.labelCluster = innermostClusterAround(tailCluster, headCluster);
            drawn.labelNode = drawn.fromFrame || drawn.toFrame || tailCluster != headCluster ||
                              from == drawn.to || holdsACluster(drawn.labelCluster);
            drawn.labelNodeId = "_t" + std::to_string(transitions_.size() + 1);
            transitions_.push_back(drawn);
        }
    }
}

// dot ranks the nodes, left to right, so that every edge points forward and the edges are as
// short as it can make them; each rank an edge spans costs a hidden node that dot must place.
// In a large machine many transitions lead far back, and placing the thousands of hidden nodes
// they make took dot minutes. So the nodes are ranked by their breadth-first depth from the
// initial state: a transition that leads one step deeper ranks its head, and any other leaves
// the ranking alone (constraint=false). Such a transition takes its label through a text node,
// which stands right of the tail; as its head's depth is not one step below its tail's, no edge
// runs within one rank, where dot loses some of them in clusters. Once one transition has a
// text node, all have: dot makes a plain label's edge two ranks long, as a text node's two
// edges are, only where there are no text nodes, and the ranks must follow the depths alike.
void Drawing::chooseRankingEdges() {
    std::vector<std::vector<std::size_t>> leaving(placed_.size()); // transitions by tail node
    for (std::size_t i = 0; i < transitions_.size(); ++i)
        leaving[drawn_[transitions_[i].from].drawnBy].push_back(i);
    std::vector<std::size_t> roots;
    if (const State* initial = model_.findState(startingStateName(model_)))
        roots.push_back(drawn_[placed_.placeOf(initial->name->name())].drawnBy);
    for (std::size_t i = 0; i < placed_.size(); ++i)
        roots.push_back(drawn_[i].drawnBy);
    Depths depths(placed_.size());
    for (std::size_t root : roots)
        if (!depths.reached(root))
            depths.search(root, leaving, [&](std::size_t transition) {
                return drawn_[transitions_[transition].to].drawnBy;
            });
    for (const DrawnTransition& drawn : transitions_)
        depths.join(drawn_[drawn.from].drawnBy, drawn_[drawn.to].drawnBy);
    for (DrawnTransition& drawn : transitions_) {
        std::size_t tail = drawn_[drawn.from].drawnBy;
        std::size_t head = drawn_[drawn.to].drawnBy;
        // A loop's two edges, to its text node and back, keep their ranks: dot turns one of
        // them round and draws the pair as a loop beside the node.
        drawn.ranksHead = tail == head || depths.oneStepDeeper(tail, head);
        if (!drawn.ranksHead)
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
            out += indent + dotId(state.name->name()) + ";\n";
            if (&state == initial)
                writeStart(out, i);
            continue;
        }
        std::string inner = indentation(placed.depth + 2);
        out += indent + "subgraph " + clusterId(state) + " {\n";
        out += inner + "label=" + quoted(state.name->name()) + ";\n";
        if (drawn_[i].ownPoint)
            out += inner + dotId(state.name->name()) + " [shape=point];\n";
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

void Drawing::writeTransitions(std::string& out) const {
    for (const DrawnTransition& drawn : transitions_) {
        std::string tail = nodeOf(drawn.from);
        std::string head = nodeOf(drawn.to);
        std::string tailFrame =
            drawn.fromFrame ? ", ltail=" + clusterId(*placed_[drawn.from].state) : "";
        std::string headFrame =
            drawn.toFrame ? ", lhead=" + clusterId(*placed_[drawn.to].state) : "";
        std::string ranking = drawn.ranksHead ? "" : ", constraint=false";
        if (drawn.labelNode) {
            out +=
                "  " + tail + " -> " + drawn.labelNodeId + " [arrowhead=none" + tailFrame + "];\n";
            out += "  " + drawn.labelNodeId + " -> " + head;
            std::string attributes = headFrame + ranking;
            out += attributes.empty() ? ";\n" : " [" + attributes.substr(2) + "];\n";
        } else {
            out += "  " + tail + " -> " + head +
                   " [label=" + quoted(transitionLabel(*drawn.transition)) + ranking + "];\n";
        }
    }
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
    writeTransitions(out);
    out += "}\n";
    return out;
}

} // namespace

std::string dotGraph(const StateModel& model) {
    return Drawing(model).text();
}

} // namespace fsm2cpp
