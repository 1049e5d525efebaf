// What the parser hands on: every header item, state head, transition and action, at the moment
// the item is complete. The model's builder implements it; the parser knows nothing of the model.
#pragma once

#include "source/diagnostic.h"

#include <string_view>

namespace fsm2cpp {

// A name as the parser hands it over: its text, valid during the call, and its place.
struct NameToken {
    std::string_view text;
    SourcePlace place;
};

// Every operation takes line, the scanner's line at the moment of the call: the line that a
// diagnostic names and that a name's first registration keeps.
class ParseActions {
  public:
    virtual void setFsmName(const NameToken& name, const SourcePlace& keyword) = 0;
    virtual void setContextName(const NameToken& name, const SourcePlace& keyword) = 0;
    virtual void setInitialState(const NameToken& name, const SourcePlace& keyword, int line) = 0;
    virtual void addHeader(const NameToken& name, const SourcePlace& keyword, int line) = 0;
    // The version line as scanned: the text through its line feed.
    virtual void setVersionText(std::string_view versionLine, const SourcePlace& place) = 0;

    // Each returns false when it has reported a naming error.
    virtual bool declareState(const NameToken& name, int line) = 0;
    virtual bool declareSubState(const NameToken& name, const NameToken& superName, int line) = 0;
    virtual bool declareSuperState(const NameToken& name, int line) = 0;
    virtual bool declareSubSuperState(const NameToken& name, const NameToken& superName,
                                      int line) = 0;
    virtual bool addTransition(const NameToken& event, const NameToken& nextState, int line) = 0;
    virtual void addAction(const NameToken& action, int line) = 0;

    // The description has been read, or its parse has stopped.
    virtual void finish() = 0;

  protected:
    ~ParseActions() = default;
};

} // namespace fsm2cpp
