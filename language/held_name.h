// A name's text kept after the scanner has moved on, since the scanner's text lasts only until
// its next token. Names are short: those up to 48 bytes are kept without an allocation.
#pragma once

#include "source/short_text.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace fsm2cpp {

class HeldName {
  public:
    void assign(std::string_view text) {
        size_ = text.size();
        if (size_ <= shortSize)
            shortText::copy(short_, text.data(), size_);
        else
            long_.assign(text.data(), size_);
    }

    std::string_view text() const {
        return size_ <= shortSize ? std::string_view(short_, size_) : std::string_view(long_);
    }

  private:
    static constexpr std::size_t shortSize = 48;
    char short_[shortSize];
    std::size_t size_ = 0;
    std::string long_;
};

} // namespace fsm2cpp
