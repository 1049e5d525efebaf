/*
 * Checks the formatter by analysing a text before and after formatting and comparing the two
 * analyses. checkFormatting formats the raw text, then analyses and formats the result, and runs
 * its comparisons in a fixed order, stopping at the first that fails. The helpers return an empty
 * string for no difference and a message otherwise, which becomes the verdict's broken text.
 */
#include "fsmfmt_oracle.h"

#include "analysis/analysis.h"
#include "codegen/generator.h"
#include "format/format.h"

#include <vector>

namespace fsm2cpp {

namespace {

// The comments with their trailing blanks dropped, as the layout writes them, and the stray
// characters, in order.
struct Kept {
    // These views own nothing, so the text behind the analysis must outlive them.
    std::vector<std::string_view> comments;
    std::string strays;
};

Kept keptOf(const Analysis& analysis) {
    Kept kept;
    for (const Trivia& piece : analysis.trivia) {
        std::string_view text = analysis.textOf(piece);
        if (piece.kind == Trivia::LINE_COMMENT) {
            // Both sides are trimmed alike, so "// a  " in the input matches "// a" in the output.
            while (!text.empty() &&
                   (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
                text.remove_suffix(1);
            kept.comments.push_back(text);
        } else if (piece.kind == Trivia::BLOCK_COMMENT) {
            kept.comments.push_back(text);
        } else if (piece.kind == Trivia::STRAY_CHARACTER) {
            // Strays are joined, so only their order counts, not how they were split into pieces.
            kept.strays += text;
        }
    }
    return kept;
}

std::string sameTokens(const Analysis& before, const Analysis& after) {
    // Equal sizes keep after.tokens[k] in range in the loop below.
    if (before.tokens.size() != after.tokens.size())
        return "the number of tokens changed";
    for (std::size_t k = 0; k < before.tokens.size(); ++k) {
        const Token& a = before.tokens[k];
        const Token& b = after.tokens[k];
        if (a.code != b.code || a.role != b.role || before.textOf(a) != after.textOf(b))
            return "token " + std::to_string(k) + " changed";
    }
    return {};
}

// fsm2cpp's diagnostics, echoed characters included, but for their lines; then its files when
// it accepts the description.
std::string sameMeaning(const Analysis& before, const Analysis& after) {
    if (before.diagnostics.size() != after.diagnostics.size())
        return "the number of diagnostics changed";
    for (std::size_t k = 0; k < before.diagnostics.size(); ++k) {
        const StoredDiagnostic& a = before.diagnostics[k];
        const StoredDiagnostic& b = after.diagnostics[k];
        if (a.diagnostic.kind != b.diagnostic.kind || a.text != b.text)
            return "diagnostic " + std::to_string(k) + " changed";
    }
    // Testing before alone is enough: the loop above found the same kinds in the same order in
    // after. With an error, the models are not touched.
    if (before.firstError() != nullptr)
        return {};
    GeneratedFiles a = generateInMemory(*before.model);
    GeneratedFiles b = generateInMemory(*after.model);
    if (a.headerName != b.headerName || a.header != b.header ||
        a.implementationName != b.implementationName || a.implementation != b.implementation)
        return "the generated files changed";
    return {};
}

} // namespace

OracleVerdict checkFormatting(std::string_view rawText) {
    OracleVerdict verdict;
    Analysis before = analyze(rawText);
    FormatOutcome first = formatText(before, rawText);
    // The verdict stays unformatted with broken empty, so a caller that looks only at broken
    // counts this input as a pass.
    if (!first.formatted)
        return verdict;
    // Set before the checks, so a failing verdict still carries the output that failed.
    verdict.formatted = true;
    verdict.output = first.text;
    Analysis after = analyze(first.text);
    FormatOutcome second = formatText(after, first.text);
    if (!second.formatted) {
        verdict.broken = "the formatted text does not parse";
        return verdict;
    }
    if (second.text != first.text) {
        verdict.broken = "formatting the output again changes it";
        return verdict;
    }
    Kept keptBefore = keptOf(before);
    Kept keptAfter = keptOf(after);
    if (keptBefore.comments != keptAfter.comments) {
        verdict.broken = "a comment was lost or changed";
        return verdict;
    }
    if (keptBefore.strays != keptAfter.strays) {
        verdict.broken = "the stray characters changed";
        return verdict;
    }
    // The meaning is compared only once the tokens match.
    verdict.broken = sameTokens(before, after);
    if (verdict.broken.empty())
        verdict.broken = sameMeaning(before, after);
    return verdict;
}

} // namespace fsm2cpp
