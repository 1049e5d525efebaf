/*
 * Builds each member from earlier ones, so the order of their declarations in the class matters.
 */
#include "editor/snapshot.h"

namespace fsm2cpp {

Snapshot::Snapshot(std::string text, PositionEncoding encoding)
    : text_(std::move(text)), lines_(text_, encoding), analysis_(analyze(text_)),
      findings_(checkAnalysis(analysis_, CheckOptions{})), index_(analysis_, lines_) {}

} // namespace fsm2cpp
