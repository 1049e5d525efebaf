// Paths from the start that together take every transition that can be taken, for tests of a
// machine's generated code. A pair is a concrete state reachable from the start and an event it
// handles, by its own transition or an inherited one; each step does what Simulator::fire does
// for its pair, so a path says exactly what the generated code does.
//
// Each covering path is a shortest way to the nearest state that still has a pair not taken,
// followed by new pairs for as long as there are, preferring one that leads to a state with new
// pairs of its own. A path all of whose pairs other paths take as well is dropped. With errors,
// every pair of a reachable state and an event it does not handle gets a path of its own: a
// shortest way to the state and that event, whose step calls FSMError. The paths come shortest
// first; paths of one length in the order they were made.
//
// A path set holds each pair once and each covering path as its last state's way from the start
// and the pairs it takes after that; the FSMError paths are not stored at all. So it costs
// memory in proportion to the machine, not to the paths, which the writers below stream.
#pragma once

#include "model/model.h"
#include "sim/machine.h"
#include "sim/simulator.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fsm2cpp {

struct PathData;

// One step of a path, in the machine's numbers (sim/machine.h).
struct PathStep {
    std::int32_t from = Machine::none;
    std::int32_t event = Machine::none;
    std::int32_t transition = Machine::none; // the transition that runs; none: FSMError
    std::int32_t to = Machine::none;         // the state after the step, its nested events run
    std::size_t number = 0;                  // the step's number in PathSet::steps
};

// Every step a path can have, by number: the steps of the pairs, then those that call FSMError.
// A step is made on demand, by a simulator that steps its state and event.
class PathSteps {
  public:
    explicit PathSteps(std::shared_ptr<const PathData> data = nullptr) : data_(std::move(data)) {}
    Step operator[](std::size_t number) const;

  private:
    std::shared_ptr<const PathData> data_;
};

// The paths in order, each as the numbers of its steps; each is made on demand.
class PathList {
  public:
    explicit PathList(std::shared_ptr<const PathData> data = nullptr) : data_(std::move(data)) {}
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    std::vector<std::size_t> operator[](std::size_t index) const;

    class const_iterator {
      public:
        const_iterator(const PathList* list, std::size_t index) : list_(list), index_(index) {}
        std::vector<std::size_t> operator*() const { return (*list_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return index_ != other.index_; }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

      private:
        const PathList* list_;
        std::size_t index_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

  private:
    std::shared_ptr<const PathData> data_;
};

struct PathSet {
    std::string_view start;
    PathSteps steps;
    PathList paths;
    std::vector<UntakenPair> untaken; // the pairs of states not reachable, as coverTransitions
    std::size_t pairs = 0;            // the reachable pairs, all taken by the paths

    // The machine the paths are numbered in; null when the model had none that can run.
    const Machine* machine() const;
    // Calls each with every path in order, its steps in the vector; stops, and is false, when
    // each returns false. The vector is reused from one path to the next.
    bool forEachPath(const std::function<bool(const std::vector<PathStep>&)>& each) const;
    // A simulator of the machine, made on first use; for the steps whose actions fire events.
    Simulator& simulator() const;

    std::shared_ptr<const PathData> data;
};

// The model must be one that checkRun finds runnable, and must outlive the result.
// withErrors: add the paths that end in FSMError.
PathSet transitionPaths(const StateModel& model, bool withErrors);

// Texts by number, side by side in one string, so that a writer finds each with one look-up
// instead of going through the model's records.
class TextTable {
  public:
    // The next text is appended here, and ended by end().
    std::string& text() { return text_; }
    void end() { starts_.push_back(text_.size()); }
    std::string_view operator[](std::size_t number) const {
        return std::string_view(text_).substr(starts_[number],
                                              starts_[number + 1] - starts_[number]);
    }

  private:
    std::string text_;
    std::vector<std::size_t> starts_ = {0};
};

// One path as a JSON object on a line of its own, these keys in this order, without blanks:
//   {"events":["coin","push"],"states":["Unlocked","Locked"],"actions":[["unlatch"],["lock"]]}
// A path that ends in FSMError has one list of actions fewer, and "error" after them:
//   {"events":["coin","kick"],"states":["Unlocked","Unlocked"],"actions":[["unlatch"]],
//    "error":"FSMError"}
void appendPathJson(std::string& out, const PathSet& set, const std::vector<std::size_t>& path);

// Every path's line, in order, appended to out; flush is called whenever out holds 64 KiB or
// more, and is to empty it: false from it stops the writing, and the result is false.
bool writePathsJson(const PathSet& set, std::string& out, const std::function<bool()>& flush);

// For a machine whose actions fire events: the states that are current at some point while the
// nested events of a reached state's event run, and the pairs that run nested then. A state
// that is only ever current there is never the state an event finds.
class NestedVisits {
  public:
    NestedVisits(const Machine& machine, const NestedEvents& nested,
                 const std::vector<std::int32_t>& reachedStates);
    bool current(std::int32_t state) const { return current_[std::size_t(state)]; }
    bool runs(std::int32_t state, std::int32_t event) const {
        return runs_.find(std::uint32_t(state), std::uint32_t(event)) != PairTable::absent;
    }

  private:
    void visit(std::int32_t state, std::int32_t event);
    std::int32_t after(std::int32_t state, std::int32_t event);

    const Machine& machine_;
    const NestedEvents& nested_;
    Resolver resolver_;
    std::vector<bool> current_;
    PairTable runs_;
};

// Why a pair of coverTransitions' or transitionPaths' untaken cannot be taken. The model must
// be runnable and must outlive this.
class UntakenReasons {
  public:
    explicit UntakenReasons(const StateModel& model);
    ~UntakenReasons();
    // The note after "note: ", without a line feed:
    //   'e' in 'S' cannot be taken: no events lead from the start to 'S'
    // or, for a state current only while nested events run, what is true of it.
    std::string note(const UntakenPair& pair) const;

  private:
    void follow() const; // on the first note, for a machine whose actions fire events

    const StateModel& model_;
    mutable bool followed_ = false;
    mutable std::unique_ptr<PathData> data_;
    mutable std::unique_ptr<NestedEvents> nested_;
    mutable std::unique_ptr<NestedVisits> visits_;
};

} // namespace fsm2cpp
