// fsmcheck's two forms of its findings: GCC's text, with each place's source line and a caret
// under it, and JSON for tools.
#pragma once

#include "check/checker.h"

#include <memory>
#include <string>
#include <string_view>

namespace fsm2cpp {

struct RenderOptions {
    bool colour = false; // GCC's escape sequences for the place, the severity and the caret
};

// Each finding, then each of its notes: "FILE:LINE:COLUMN: error: TEXT [CODE]", the source line
// with its number and a line with a caret under the place. A tab is shown as blanks up to the
// next multiple of 8, a control byte as <XX>, and a line longer than 512 bytes as the part
// around the place, cut with "...".
std::string renderText(const CheckResult& result, std::string_view fileName,
                       const RenderOptions& options);

// The findings of several files as one JSON array, each finding an object with its file, place,
// severity, code, message and notes.
class JsonReport {
  public:
    JsonReport();
    ~JsonReport();
    JsonReport(const JsonReport&) = delete;
    JsonReport& operator=(const JsonReport&) = delete;

    void add(const CheckResult& result, std::string_view fileName);
    // The array indented by two blanks, with a line feed after it. Bytes that are not UTF-8
    // are shown as U+FFFD.
    std::string text() const;

  private:
    struct Entries;
    std::unique_ptr<Entries> entries_;
};

// What fsmcheck --explain prints: the code's explanation, then what fsmcheck reports on its
// example.
std::string explainCode(const CodeEntry& entry);

// One file's findings as the JSON array that JsonReport writes.
std::string renderJson(const CheckResult& result, std::string_view fileName);

} // namespace fsm2cpp
