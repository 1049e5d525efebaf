// fsmcheck --format=json: the findings of several files as one JSON array.
#pragma once

#include "check/checker.h"

#include <memory>
#include <string>
#include <string_view>

namespace fsm2cpp {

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

// One file's findings as the JSON array that JsonReport writes.
std::string renderJson(const CheckResult& result, std::string_view fileName);

} // namespace fsm2cpp
