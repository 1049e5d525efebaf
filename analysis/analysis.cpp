#include "analysis/analysis.h"

#include "model/declarations.h"
#include "model/undeclared_states.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace fsm2cpp {

namespace {

// Collects what the front end reports while it reads: the diagnostics, the tokens the parser
// takes and the trivia the scanner skips. After the parse has stopped, the tokens that are left
// are collected without their diagnostics, which fsm2cpp never sees.
class Collector final : public DiagnosticSink, public TokenObserver, public TriviaObserver {
  public:
    Collector(Analysis& analysis, const Scanner& scanner, bool withTrivia)
        : analysis_(analysis), scanner_(scanner), withTrivia_(withTrivia) {}

    void report(const Diagnostic& diagnostic) override {
        if (parseStopped_)
            return;
        StoredDiagnostic stored;
        stored.diagnostic = diagnostic;
        stored.diagnostic.text = {};
        stored.text = diagnostic.text;
        analysis_.diagnostics.push_back(std::move(stored));
    }

    void tokenTaken(int code, TokenRole role, std::string_view, const SourcePlace&) override {
        addToken(code, role);
    }

    void triviaSkipped(TriviaKind kind, std::uint64_t offset, std::size_t length) override {
        TriviaKind as = kind;
        std::vector<Trivia>& trivia = analysis_.trivia;
        // The scanner may hand one run of blanks over in several pieces.
        if (as == TriviaKind::BLANKS && pendingTrivia_ > 0 &&
            trivia.back().kind == TriviaKind::BLANKS &&
            trivia.back().offset + trivia.back().length == offset) {
            trivia.back().length += static_cast<std::uint32_t>(length);
            return;
        }
        trivia.push_back(
            {static_cast<std::size_t>(offset), static_cast<std::uint32_t>(length), as});
        ++pendingTrivia_;
    }

    // The token the parser stopped at, then every one after it.
    void collectRest(Scanner& scanner, int stoppedAt) {
        parseStopped_ = true;
        for (int code = stoppedAt; code != END_OF_INPUT; code = scanner.nextToken())
            addToken(code, TokenRole::UNPARSED);
    }

    // The rest of the text that the scanner did not reach, as trivia.
    void finish() {
        if (!withTrivia_)
            return;
        std::size_t scanned = 0;
        if (!analysis_.trivia.empty())
            scanned = analysis_.trivia.back().offset + analysis_.trivia.back().length;
        if (!analysis_.tokens.empty()) {
            const Token& last = analysis_.tokens.back();
            scanned = std::max(scanned, analysis_.offsetOf(last) + analysis_.lengthOf(last));
        }
        if (scanned < analysis_.text.size())
            analysis_.trivia.push_back({scanned,
                                        static_cast<std::uint32_t>(analysis_.text.size() - scanned),
                                        TriviaKind::UNSCANNED});
    }

  private:
    void addToken(int code, TokenRole role) {
        Token token;
        const SourcePlace& place = scanner_.tokenPlace();
        token.line = place.line;
        token.firstColumn = place.firstColumn;
        int width = std::max(place.lastColumn - place.firstColumn + 1, 0); // 0: an empty place
        token.width = static_cast<std::uint8_t>(std::min<int>(width, Token::wide));
        if (width >= Token::wide)
            analysis_.wideTokenPlaces.push_back(place);
        token.code = static_cast<std::int16_t>(code);
        token.role = role;
        analysis_.tokens.push_back(token);
        if (withTrivia_)
            analysis_.triviaEnds.push_back(static_cast<std::uint32_t>(analysis_.trivia.size()));
        pendingTrivia_ = 0;
    }

    Analysis& analysis_;
    const Scanner& scanner_;
    bool withTrivia_;
    std::uint32_t pendingTrivia_ = 0; // trivia not yet before a token
    bool parseStopped_ = false;
};

// The whole raw input; stops at the first failed read, whose cause it keeps.
std::string readAll(RawRead& read, int& errorNumber) {
    std::string raw;
    char block[TextModeInput::blockSize];
    for (;;) {
        long count = read(block, sizeof block);
        if (count == 0)
            return raw;
        if (count < 0) {
            errorNumber = errno != 0 ? errno : EIO;
            return raw;
        }
        raw.append(block, static_cast<std::size_t>(count));
    }
}

// The raw text, then the failure a read met after it, if any.
RawRead readThenFail(std::string_view raw, int errorNumber) {
    RawRead text = readText(raw);
    return [text, errorNumber](char* into, std::size_t capacity) mutable -> long {
        long count = text(into, capacity);
        if (count == 0 && errorNumber != 0) {
            errno = errorNumber;
            return -1;
        }
        return count;
    };
}

// The raw input after the text-mode layer, translated in its own buffer (the layer only drops
// bytes, so it never writes past what it has read), and the failure that layer ended with (0:
// none).
std::string translated(std::string raw, int readErrorNumber, int& failure) {
    std::size_t rawSize = raw.size();
    raw.push_back('\0'); // room for the read that meets the end
    TextModeInput input(readThenFail(std::string_view(raw.data(), rawSize), readErrorNumber));
    std::size_t size = 0;
    long count;
    while ((count = input.read(&raw[size], raw.size() - size)) > 0)
        size += static_cast<std::size_t>(count);
    failure = count < 0 ? input.errorNumber() : 0;
    raw.resize(size);
    return raw;
}

// The text translated once, handed to the scanner as it is, then the end the text-mode layer
// met: the scanner sees what it would have seen through the layer.
class TranslatedText final : public TextSource {
  public:
    TranslatedText(std::string_view text, int failure) : text_(text), failure_(failure) {}

    long read(char* into, std::size_t capacity) override {
        std::size_t count = text_.copy(into, capacity, offset_);
        offset_ += count;
        if (count > 0 || failure_ == 0)
            return static_cast<long>(count);
        errno = failure_;
        return -1;
    }
    int errorNumber() const override { return failure_; }

  private:
    std::string_view text_;
    std::size_t offset_ = 0;
    int failure_;
};

bool firstLineEndIsCrLf(std::string_view raw) {
    std::size_t lineFeed = raw.find('\n');
    return lineFeed != std::string_view::npos && lineFeed > 0 && raw[lineFeed - 1] == '\r';
}

Analysis analyzeRaw(std::string raw, int readErrorNumber, const AnalysisOptions& options) {
    Analysis analysis;
    analysis.readErrorNumber = readErrorNumber;
    analysis.crLfLineEnds = firstLineEndIsCrLf(raw);
    int failure = 0;
    analysis.text = translated(std::move(raw), readErrorNumber, failure);
    analysis.lines = SourceLines(analysis.text);
    // Room for the tokens and trivia of a typical text at once: grown piecemeal, copying them
    // took a third of a large text's analysis.
    analysis.tokens.reserve(analysis.text.size() / 8);
    if (options.trivia) {
        analysis.trivia.reserve(analysis.text.size() / 4);
        analysis.triviaEnds.reserve(analysis.tokens.capacity());
    }
    analysis.model = std::make_unique<StateModel>();

    TranslatedText input(analysis.text, failure);
    struct Wiring {
        Wiring(Analysis& analysis, TextSource& input, bool withTrivia)
            : scanner(input, collector), collector(analysis, scanner, withTrivia),
              builder(*analysis.model, collector), parser(scanner, builder, collector, &collector) {
        }
        Scanner scanner;
        Collector collector;
        ModelBuilder builder;
        Parser parser;
    };
    auto wiring = std::make_unique<Wiring>(analysis, input, options.trivia);
    if (options.trivia)
        wiring->scanner.observeTrivia(&wiring->collector);

    // The order of fsm2cpp's run: the description, its undeclared names, then the end.
    Parser& parser = wiring->parser;
    analysis.descriptionComplete = parser.parseDescription();
    if (analysis.descriptionComplete) {
        reportUndeclaredStates(*analysis.model, wiring->collector);
        analysis.inputComplete = parser.parseEndOfInput();
    }
    if (!analysis.inputComplete)
        wiring->collector.collectRest(wiring->scanner, parser.currentToken());
    wiring->collector.finish();
    return analysis;
}

bool isError(DiagnosticKind kind) {
    return kind != DiagnosticKind::EchoedCharacter;
}

} // namespace

Analysis::Analysis(Analysis&& other) noexcept {
    *this = std::move(other);
}

Analysis& Analysis::operator=(Analysis&& other) noexcept {
    text = std::move(other.text);
    crLfLineEnds = other.crLfLineEnds;
    lines = other.lines;
    lines.rebase(text);
    tokens = std::move(other.tokens);
    trivia = std::move(other.trivia);
    triviaEnds = std::move(other.triviaEnds);
    wideTokenPlaces = std::move(other.wideTokenPlaces);
    model = std::move(other.model);
    diagnostics = std::move(other.diagnostics);
    descriptionComplete = other.descriptionComplete;
    inputComplete = other.inputComplete;
    readErrorNumber = other.readErrorNumber;
    return *this;
}

// Every token of Token::wide bytes or more has its place in the list, in input order, so the
// search finds it.
SourcePlace Analysis::widePlaceOf(const Token& token) const {
    auto wide = std::lower_bound(wideTokenPlaces.begin(), wideTokenPlaces.end(), token,
                                 [](const SourcePlace& place, const Token& sought) {
                                     return std::make_pair(place.line, place.firstColumn) <
                                            std::make_pair(sought.line, sought.firstColumn);
                                 });
    return *wide;
}

bool Analysis::has(DiagnosticKind kind) const {
    for (const StoredDiagnostic& stored : diagnostics)
        if (stored.diagnostic.kind == kind)
            return true;
    return false;
}

const StoredDiagnostic* Analysis::firstError() const {
    for (const StoredDiagnostic& stored : diagnostics)
        if (isError(stored.diagnostic.kind))
            return &stored;
    return nullptr;
}

Analysis analyze(std::string_view rawText, const AnalysisOptions& options) {
    return analyzeRaw(std::string(rawText), 0, options);
}

Analysis analyzeInput(RawRead read, const AnalysisOptions& options) {
    int errorNumber = 0;
    std::string raw = readAll(read, errorNumber);
    return analyzeRaw(std::move(raw), errorNumber, options);
}

} // namespace fsm2cpp
