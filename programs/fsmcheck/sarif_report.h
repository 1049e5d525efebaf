// fsmcheck's findings as a SARIF 2.1.0 log, the form that code scanning services read: one run
// of fsmcheck, its rules with their explanations, and each finding as a result with its rule,
// level, message, region, notes as related locations, and fixes.
#pragma once

#include "check/checker.h"

#include <memory>
#include <string>
#include <string_view>

namespace fsm2cpp {

class SarifReport {
  public:
    // The tool's version, and the directory that relative file names start from, as an
    // absolute path: the base of the run's %SRCROOT%.
    SarifReport(std::string_view toolVersion, std::string_view baseDirectory);
    ~SarifReport();
    SarifReport(const SarifReport&) = delete;
    SarifReport& operator=(const SarifReport&) = delete;

    // The findings of one file; "-" is standard input, which has no URI.
    void add(const CheckResult& result, std::string_view fileName);
    // The log indented by two blanks, with a line feed after it. Bytes that are not UTF-8 are
    // shown as U+FFFD.
    std::string text() const;

  private:
    struct Log;
    std::unique_ptr<Log> log_;
};

// The 1-based column, in UTF-16 code units, of the 1-based byte column of the line: SARIF's
// "utf16CodeUnits". A byte that does not start or continue a valid UTF-8 character counts as
// one unit, as U+FFFD does.
int utf16Column(std::string_view line, int byteColumn);

// A file name as a URI reference: the bytes other than letters, digits, "-._~/" escaped as %XX;
// an absolute path as a file: URI.
std::string fileUri(std::string_view path);

} // namespace fsm2cpp
