// One analysis of one description, as an owned value: the text as the scanner saw it, its lines,
// every token with its role and the text between tokens, the model, the diagnostics in the order
// found, and how far the parse got. fsmcheck, fsm2dot, the language server, the simulator and the
// formatter all read the same value; fsm2cpp alone runs the front end as a stream (front_end.h),
// because its effects happen at fixed moments of the parse.
#pragma once

#include "language/input.h"
#include "language/parser.h"
#include "language/scanner.h"
#include "model/model.h"
#include "source/diagnostic.h"
#include "source/source_lines.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fsm2cpp {

// A piece of the text between two tokens, of the kinds the scanner tells (language/scanner.h).
struct Trivia {
    std::size_t offset = 0;
    std::uint32_t length = 0;
    TriviaKind kind = TriviaKind::BLANKS;
};

// A token as the scanner returned it: its line, first column and width, its code and its role.
// A large text has millions of tokens, so a token keeps nothing else and takes 12 bytes: its
// place, offset and text are Analysis::placeOf, offsetOf and textOf (columns count a line's
// bytes; a version line's text takes its line feed), the trivia before it Analysis::triviaBefore.
struct Token {
    static constexpr std::uint8_t wide = 255; // the width of a token of 255 bytes or more

    int line = 0;
    int firstColumn = 0;
    std::int16_t code = END_OF_INPUT;
    TokenRole role = TokenRole::PUNCTUATION;
    std::uint8_t width = 0; // lastColumn - firstColumn + 1, up to wide
};
static_assert(sizeof(Token) == 12, "a token's fields fill 12 bytes");

// Pieces of trivia that stand together, from first on.
struct TriviaRange {
    std::size_t first = 0;
    std::size_t count = 0;
};

// A diagnostic whose text the analysis owns.
struct StoredDiagnostic {
    Diagnostic diagnostic; // its text is empty; see text
    std::string text;

    // The diagnostic as the front end reported it, valid while this record is.
    Diagnostic view() const {
        Diagnostic whole = diagnostic;
        whole.text = text;
        return whole;
    }
};

struct Analysis {
    std::string text; // the input after the text-mode layer
    bool crLfLineEnds =
        false; // the raw input's first line end was a carriage return and a line feed
    SourceLines lines{std::string_view()};
    std::vector<Token> tokens;  // in input order, the tokens after a stopped parse too
    std::vector<Trivia> trivia; // in input order
    // With trivia: for each token, how many pieces of trivia stand before it, its own included.
    std::vector<std::uint32_t> triviaEnds;
    std::vector<SourcePlace> wideTokenPlaces; // the places of the wide tokens, in input order
    std::unique_ptr<StateModel> model;
    std::vector<StoredDiagnostic> diagnostics; // in the order fsm2cpp would meet them
    // The description was read through its closing "}", and then through the end of the input.
    bool descriptionComplete = false;
    bool inputComplete = false;
    int readErrorNumber = 0; // not 0: a raw read failed, with this error

    Analysis() = default;
    Analysis(Analysis&&) noexcept;
    Analysis& operator=(Analysis&&) noexcept;
    Analysis(const Analysis&) = delete;
    Analysis& operator=(const Analysis&) = delete;

    SourcePlace placeOf(const Token& token) const {
        if (token.width < Token::wide)
            return {token.line, token.firstColumn, token.firstColumn + token.width - 1};
        return widePlaceOf(token);
    }
    std::size_t offsetOf(const Token& token) const {
        return lines.startOf(token.line) + std::size_t(token.firstColumn) - 1;
    }
    std::size_t lengthOf(const Token& token) const {
        std::size_t width = token.width;
        if (token.width == Token::wide) {
            SourcePlace place = widePlaceOf(token);
            width = std::size_t(place.lastColumn - place.firstColumn + 1);
        }
        return width + (token.code == VERSION_LINE ? 1 : 0);
    }
    std::string_view textOf(const Token& token) const {
        return std::string_view(text).substr(offsetOf(token), lengthOf(token));
    }
    // The trivia right before the token of the index, or with tokens.size(), the trivia after
    // every token. Without tokens every piece stands after every token; without trivia there is
    // none.
    TriviaRange triviaBefore(std::size_t tokenIndex) const {
        if (triviaEnds.empty())
            return {0, trivia.size()};
        std::size_t first = tokenIndex == 0 ? 0 : triviaEnds[tokenIndex - 1];
        std::size_t end = tokenIndex < triviaEnds.size() ? triviaEnds[tokenIndex] : trivia.size();
        return {first, end - first};
    }
    std::string_view textOf(const Trivia& piece) const {
        return std::string_view(text).substr(piece.offset, piece.length);
    }
    // The place of a token of Token::wide bytes or more.
    SourcePlace widePlaceOf(const Token& token) const;
    // Whether a diagnostic of the kind was reported.
    bool has(DiagnosticKind kind) const;
    // The first diagnostic that fsm2cpp reports as an error and stops at; none when it accepts.
    const StoredDiagnostic* firstError() const;
};

// What an analysis collects beyond the tokens, the model and the diagnostics.
struct AnalysisOptions {
    // The pieces of text between tokens, which a layout or an editor's colouring needs; without
    // them trivia stays empty and the analysis of a large text takes a sixth less time.
    bool trivia = true;
};

// Analyses a description held in memory, as raw input (carriage returns still in it).
Analysis analyze(std::string_view rawText, const AnalysisOptions& options = {});

// Analyses what the raw reads deliver, read to the end first. A failed read ends the input
// there, and the scanner meets the failure where fsm2cpp would.
Analysis analyzeInput(RawRead read, const AnalysisOptions& options = {});

} // namespace fsm2cpp
