// The code generator: writes the header and the implementation file of a finished model, into
// the current directory or wherever the program's OutputDirectory puts them.
#pragma once

#include "codegen/output_stream.h"
#include "model/model.h"

#include <string>
#include <string_view>

namespace fsm2cpp {

// The machine's name with the suffix, its first character lowered when it is A to Z.
std::string generatedFileName(std::string_view fsmName, std::string_view suffix);

// How generation ended: errorNumber is 0 when both files are complete, otherwise the cause of
// the failure and fileName the file at fault. Generation stops at the first failure.
struct GenerationResult {
    int errorNumber = 0;
    std::string fileName;
};

// Creates the implementation file and then the header, writes and closes the header, then
// writes and closes the implementation file. Every state name must be declared.
GenerationResult generateCode(const StateModel& model, OutputDirectory& directory);
// The same into the current directory, as fsm2cpp does.
GenerationResult generateCode(const StateModel& model);

// Both files as texts, for a program that shows them.
struct GeneratedFiles {
    std::string headerName;
    std::string header;
    std::string implementationName;
    std::string implementation;
};
GeneratedFiles generateInMemory(const StateModel& model);

void writeHeader(const StateModel& model, OutputStream& header);
void writeImplementation(const StateModel& model, OutputStream& implementation,
                         std::string_view headerFileName);

} // namespace fsm2cpp
