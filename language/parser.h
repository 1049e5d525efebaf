// The parser: recognises one FSM description, token by token with one token of look-ahead,
// and calls the state model for every item at the moment the item is complete.
#pragma once

#include "language/scanner.h"
#include "model/model.h"

#include <functional>

// Runs when the closing "}" of the description has been read, before the token after it.
using EndOfDescription = std::function<void(const StateModel&)>;

// 0 when the description was recognised and nothing but the end of the input follows its
// closing "}"; 1 after a syntax error, which has been reported.
int parseDescription(Scanner& scanner, StateModel& model, const EndOfDescription& endOfDescription);
