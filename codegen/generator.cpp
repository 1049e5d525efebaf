#include "codegen/generator.h"

std::string generatedFileName(std::string_view fsmName, std::string_view suffix) {
    std::string name;
    name.reserve(fsmName.size() + suffix.size());
    name.append(fsmName.data(), fsmName.size());
    name.append(suffix.data(), suffix.size());
    // Only A to Z, whatever the locale.
    if (name[0] >= 'A' && name[0] <= 'Z')
        name[0] = static_cast<char>(name[0] - 'A' + 'a');
    return name;
}

void generateCode(const StateModel& model) {
    requireDeclaredStates(model);
    std::string headerFileName = generatedFileName(model.fsmName, ".h");
    OutputFile implementation(generatedFileName(model.fsmName, ".cpp"));
    OutputFile header(headerFileName);
    writeHeader(model, header);
    header.close();
    writeImplementation(model, implementation, headerFileName);
    implementation.close();
}
