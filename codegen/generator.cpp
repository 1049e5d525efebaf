#include "codegen/generator.h"

namespace fsm2cpp {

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

GenerationResult generateCode(const StateModel& model) {
    std::string implementationFileName = generatedFileName(model.fsmName, ".cpp");
    std::string headerFileName = generatedFileName(model.fsmName, ".h");
    OutputFile implementation(implementationFileName);
    if (implementation.errorNumber() != 0)
        return {implementation.errorNumber(), implementationFileName};
    OutputFile header(headerFileName);
    if (header.errorNumber() == 0) {
        writeHeader(model, header);
        header.close();
    }
    if (header.errorNumber() != 0)
        return {header.errorNumber(), headerFileName};
    writeImplementation(model, implementation, headerFileName);
    implementation.close();
    if (implementation.errorNumber() != 0)
        return {implementation.errorNumber(), implementationFileName};
    return {};
}

} // namespace fsm2cpp
