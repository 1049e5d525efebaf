/*
 * Queues name registrations in a ring of fixed depth and performs them oldest first; each addition
 * starts the fetches that a later look-up needs.
 */
#include "model/pending_names.h"

namespace fsm2cpp {

void PendingNames::add(NameRegistry& registry, const NameEntry** entry, std::string_view name,
                       std::uint32_t hash, int line, const SourcePlace& place) {
    // A full ring gives up its oldest entry, whose place the new one takes.
    if (count_ == depth)
        registerOldest();
    Pending& pending = at(count_++);
    pending.registry = &registry;
    pending.entry = entry;
    pending.name.assign(name);
    pending.hash = hash;
    pending.line = line;
    pending.place = place;
    registry.index().prefetch(hash);
    // The slot of the one half the queue ahead has had time to arrive: fetch its entry.
    if (count_ > depth / 2) {
        // With 17 waiting this is position 0, the next to be registered; with 32 it is position
        // 15.
        const Pending& ahead = at(count_ - 1 - depth / 2);
        ahead.registry->index().prefetchEntry(ahead.hash);
    }
}

void PendingNames::registerOldest() {
    Pending& pending = at(0);
    const NameEntry* registered = pending.registry->registerName(pending.name.text(), pending.hash,
                                                                 pending.line, pending.place);
    if (pending.entry != nullptr)
        *pending.entry = registered;
    first_ = (first_ + 1) % depth;
    --count_;
}

} // namespace fsm2cpp
