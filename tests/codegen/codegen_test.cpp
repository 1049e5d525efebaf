// The generators in-process: the buffered stream over a sink, and both files written to memory
// byte for byte as fsm2cpp writes them to disk.
#include "analysis/analysis.h"
#include "codegen/generator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace fsm2cpp;

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps the pieces it is handed, and fails from the given piece on.
class RecordingSink final : public OutputSink {
  public:
    explicit RecordingSink(int failAt = -1) : failAt_(failAt) {}
    int write(std::string_view bytes) override {
        if (int(pieces.size()) == failAt_)
            return 28; // ENOSPC
        pieces.emplace_back(bytes);
        return 0;
    }
    int close() override {
        ++closes;
        return 0;
    }
    std::string whole() const {
        std::string text;
        for (const std::string& piece : pieces)
            text += piece;
        return text;
    }
    std::vector<std::string> pieces;
    int closes = 0;

  private:
    int failAt_;
};

TEST(OutputStream, TextsOfAnyLengthArriveWholeAndInOrder) {
    const std::size_t buffer = OutputStream::bufferSize;
    const std::size_t lengths[] = {0, 1, 100, buffer - 1, buffer, buffer + 1, 3 * buffer + 7};
    for (std::size_t length : lengths) {
        RecordingSink sink;
        OutputStream out(sink);
        std::string big(length, 'x');
        for (std::size_t i = 0; i < big.size(); i += 997)
            big[i] = char('a' + i % 26);
        out << "head " << big << " tail";
        // put, with what << wrote before it in the buffer: the two fit together or not.
        out.put(" put ", big, std::string_view("end"));
        out.close();
        EXPECT_EQ(out.errorNumber(), 0);
        EXPECT_EQ(sink.whole(), "head " + big + " tail put " + big + "end") << length;
        EXPECT_EQ(sink.closes, 1);
    }
}

TEST(OutputStream, TheFirstFailureIsKeptAndNothingIsWrittenAfterIt) {
    RecordingSink sink(1);
    OutputStream out(sink);
    out << std::string(OutputStream::bufferSize, 'a') << std::string(10, 'b'); // the first piece
    out << std::string(OutputStream::bufferSize, 'c');                         // fails
    out << std::string(2 * OutputStream::bufferSize, 'd');                     // not passed on
    out.close();
    EXPECT_EQ(out.errorNumber(), 28);
    ASSERT_EQ(sink.pieces.size(), 1u);
    EXPECT_EQ(sink.closes, 1);
}

TEST(Generator, InMemoryFilesAreTheGoldenFiles) {
    const std::string directory = GOLDEN_DIRECTORY;
    for (const char* name : {"door", "alarm", "lamp", "empty", "worked1", "worked2"}) {
        SCOPED_TRACE(name);
        Analysis analysis = analyze(fileText(directory + "/" + name + ".fsm"));
        ASSERT_TRUE(analysis.inputComplete);
        GeneratedFiles files = generateInMemory(*analysis.model);
        std::string stem = files.headerName.substr(0, files.headerName.size() - 2);
        EXPECT_EQ(files.implementationName, stem + ".cpp");
        EXPECT_EQ(files.header, fileText(directory + "/" + name + ".h"));
        EXPECT_EQ(files.implementation, fileText(directory + "/" + name + ".cpp"));
    }
}

} // namespace
