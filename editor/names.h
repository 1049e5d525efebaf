// Which texts may become the new name of a state, an event or an action.
#pragma once

#include <string>
#include <string_view>

namespace fsm2cpp {

// Empty when the text can be a name: a letter and then letters, digits and underscores (the
// description allows "." as well, which no C++ name can hold), neither a keyword of the
// description nor a C++ keyword, and not starting with a version keyword, which would take the
// rest of its line. Otherwise why not, for the user.
std::string whyNotAName(std::string_view text);

} // namespace fsm2cpp
