// Registrations that wait a little. Registering a name looks it up among all the names of its
// registry, which in a large description lie far outside the cache. Registering an event, an
// action or a next state has no effect that anything reads before the next state head or the
// end of the parse, so it waits here, in order, while what its look-up reads is fetched, and
// the look-ups of several transitions overlap instead of following one another.
#pragma once

#include "language/held_name.h"
#include "model/model.h"

#include <array>
#include <string_view>

namespace fsm2cpp {

class PendingNames {
  public:
    // Registers the name (whose nameHash is hash) in the registry once earlier additions are
    // registered, and then stores its entry where entry points, unless entry is null.
    void add(NameRegistry& registry, const NameEntry** entry, std::string_view name,
             std::uint32_t hash, int line, const SourcePlace& place);

    // Registers everything that waits.
    void registerAll() {
        while (count_ > 0)
            registerOldest();
    }

  private:
    static constexpr std::size_t depth = 32;

    struct Pending {
        NameRegistry* registry = nullptr;
        const NameEntry** entry = nullptr;
        HeldName name;
        std::uint32_t hash = 0;
        int line = 0;
        SourcePlace place;
    };

    Pending& at(std::size_t position) { return pending_[(first_ + position) % depth]; }
    void registerOldest();

    std::array<Pending, depth> pending_;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

} // namespace fsm2cpp
