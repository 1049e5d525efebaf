// What the checks of one description share: the list they add findings to, and the small
// helpers that make a finding's text.
#pragma once

#include "check/finding.h"
#include "codegen/generated_names.h"
#include "model/model.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fsm2cpp {

class FindingList {
  public:
    // A finding of the code, with the code's severity.
    Finding& add(Code code, const SourcePlace& place, std::string message);
    std::vector<Finding>& findings() { return findings_; }
    bool hasErrors() const;

  private:
    std::vector<Finding> findings_;
};

// The findings of one check, which adds only the codes whose rows name it: any other is a
// compile error.
template <Check check> class CheckFindings {
  public:
    explicit CheckFindings(FindingList& list) : list_(list) {}

    template <Code code> Finding& add(const SourcePlace& place, std::string message) {
        static_assert(entryOf(code).check == check, "the code's row names another check");
        return list_.add(code, place, std::move(message));
    }

  private:
    FindingList& list_;
};

// The name in single quotes, with bytes that are not printable ASCII shown as \xNN.
std::string quoted(std::string_view name);

// Text in single quotes as it reads: a valid UTF-8 character as itself, any other byte that is
// not printable ASCII as \xNN; and how many characters that is, each such byte one.
struct QuotedText {
    std::string text;
    std::size_t characters = 0;
};
QuotedText quotedText(std::string_view bytes);

// Where a registered name was first mentioned.
inline SourcePlace firstPlaceOf(const NameEntry& entry) {
    return entry.firstPlace;
}

// The C++ identifiers the generated code forms from the machine's and a state's names.
inline std::string stateClassName(std::string_view fsmName, std::string_view stateName) {
    std::string name(fsmName);
    name.append(stateName);
    name.append(generated::stateSuffix);
    return name;
}

} // namespace fsm2cpp
