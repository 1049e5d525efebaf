// What each program's --version says after its name and version: who wrote it, and under which
// licence.
#pragma once

namespace fsm2cpp {

inline constexpr char licenceNotice[] =
    "Copyright (c) 2026 the fsm2cpp developers.\n"
    "Licence: MIT. The files that fsm2cpp generates belong to whoever generates them and carry\n"
    "none of its terms.\n";

} // namespace fsm2cpp
