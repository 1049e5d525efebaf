/*
 * Turns a finished state model into a C++ header and implementation file, either through sinks
 * obtained from an OutputDirectory or as strings in memory. Both routes derive the two names from
 * the machine's name, run the header writer first and give the header's name to the implementation
 * writer for its #include. The streams buffer what the writers produce, so a stream must be closed
 * before its error number is final or its sink's text is complete.
 */
#include "codegen/generator.h"

namespace fsm2cpp {

// "Door" with ".cpp" gives "door.cpp"; with an empty machine name the suffix's own first character
// is tested instead.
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

GenerationResult generateCode(const StateModel& model, OutputDirectory& directory) {
    std::string implementationFileName = generatedFileName(model.fsmName, ".cpp");
    std::string headerFileName = generatedFileName(model.fsmName, ".h");
    int errorNumber = 0;
    std::unique_ptr<OutputSink> implementationSink =
        directory.create(implementationFileName, errorNumber);
    if (implementationSink == nullptr)
        return {errorNumber, implementationFileName};
    // Both sinks are obtained before any text is written. A failure here returns with the
    // implementation file already created, and in the current directory emptied.
    std::unique_ptr<OutputSink> headerSink = directory.create(headerFileName, errorNumber);
    if (headerSink == nullptr)
        return {errorNumber, headerFileName};
    OutputStream header(*headerSink);
    writeHeader(model, header);
    header.close();
    if (header.errorNumber() != 0)
        return {header.errorNumber(), headerFileName};
    OutputStream implementation(*implementationSink);
    writeImplementation(model, implementation, headerFileName);
    implementation.close();
    if (implementation.errorNumber() != 0)
        return {implementation.errorNumber(), implementationFileName};
    return {};
}

GenerationResult generateCode(const StateModel& model) {
    CurrentDirectory directory;
    return generateCode(model, directory);
}

GeneratedFiles generateInMemory(const StateModel& model) {
    GeneratedFiles files;
    files.headerName = generatedFileName(model.fsmName, ".h");
    files.implementationName = generatedFileName(model.fsmName, ".cpp");
    // StringSink reports no errors, so this route has no error number to return.
    StringSink header;
    OutputStream headerStream(header);
    writeHeader(model, headerStream);
    headerStream.close();
    StringSink implementation;
    OutputStream implementationStream(implementation);
    writeImplementation(model, implementationStream, files.headerName);
    implementationStream.close();
    files.header = std::move(header.text);
    files.implementation = std::move(implementation.text);
    return files;
}

} // namespace fsm2cpp
