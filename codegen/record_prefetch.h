// The writers walk every transition record of the model twice, and a large machine's records lie
// far outside the processor's caches. The records lie in the model's arena in the order the
// description wrote them, and a state's transitions are listed newest first, so the ones after a
// transition in its list lie just below it in memory, as do mostly those of the states the walk
// visits next: fetching a few records ahead while this one is written keeps the walk from
// waiting for memory at each record (3% of fsm2cpp's time at 1M transitions). A prefetch is
// only a hint: an address outside the arena does no harm.
#pragma once

#include "model/model.h"

namespace fsm2cpp {

inline void prefetchRecordsBelow(const Transition& transition) {
    const char* at = reinterpret_cast<const char*>(&transition);
    __builtin_prefetch(at - 512);
    __builtin_prefetch(at - 448);
}

} // namespace fsm2cpp
