/*
 * Formats a text, formats the result again, and compares the analyses of the input and of the
 * first output, stopping at the first difference. The comparison runs from the cheap and exact to
 * the broad: the second output's text, then comments and strays, where the comments stand, the
 * tokens, the diagnostics and generated files, and last the checker's findings. Later steps lean
 * on earlier ones, so their order matters. Each helper returns an empty string when the two sides
 * agree and otherwise a sentence for the verdict.
 */
#include "fsmfmt_oracle.h"

#include "analysis/analysis.h"
#include "check/checker.h"
#include "codegen/generator.h"
#include "format/format.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace fsm2cpp {

namespace {

// The comments with their trailing blanks dropped, as the layout writes them, and the stray
// characters, in order.
struct Kept {
    // Views, not copies: the analysed texts must outlive the comparison, and checkFormatting keeps
    // both to its end.
    std::vector<std::string_view> comments;
    std::string strays;
};

Kept keptOf(const Analysis& analysis) {
    Kept kept;
    for (const Trivia& piece : analysis.trivia) {
        std::string_view text = analysis.textOf(piece);
        if (piece.kind == TriviaKind::LINE_COMMENT) {
            // Only a line comment is trimmed, so "// a" with and without blanks after it compares
            // equal; a block comment must match byte for byte.
            while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
                text.remove_suffix(1);
            kept.comments.push_back(text);
        } else if (piece.kind == TriviaKind::BLOCK_COMMENT) {
            kept.comments.push_back(text);
        } else if (piece.kind == TriviaKind::STRAY_CHARACTER) {
            // Joined into one string: order and bytes count here, not the tokens the strays stand
            // between.
            kept.strays += text;
        }
    }
    return kept;
}

// Where a comment stands: the tokens before it, and how it stands on its line.
struct Standing {
    // AFTER_OTHER means that a comment or a stray character comes before it on the line.
    enum Kind : std::uint8_t { STARTS_LINE, AFTER_TOKEN, AFTER_OTHER };
    std::size_t tokensBefore = 0;
    Kind kind = STARTS_LINE;
    bool operator==(const Standing& other) const {
        return tokensBefore == other.tokensBefore && kind == other.kind;
    }
};

// For a word, a block comment and a line comment on one line, the result is {1, AFTER_TOKEN} and
// {1, AFTER_OTHER}: both follow one token, but only the first directly.
std::vector<Standing> standingsOf(const Analysis& analysis) {
    std::vector<Standing> standings;
    Standing::Kind now = Standing::STARTS_LINE;
    // The state in now carries over from one call to the next. Pieces of other kinds leave it
    // alone, so an indented comment still starts its line.
    auto walk = [&](TriviaRange pieces, std::size_t tokensBefore) {
        for (std::size_t k = pieces.first; k < pieces.first + pieces.count; ++k) {
            TriviaKind kind = analysis.trivia[k].kind;
            if (kind == TriviaKind::LINE_END) {
                now = Standing::STARTS_LINE;
            } else if (kind == TriviaKind::LINE_COMMENT || kind == TriviaKind::BLOCK_COMMENT) {
                standings.push_back({tokensBefore, now});
                now = Standing::AFTER_OTHER;
            } else if (kind == TriviaKind::STRAY_CHARACTER) {
                now = Standing::AFTER_OTHER;
            }
        }
    };
    for (std::size_t t = 0; t < analysis.tokens.size(); ++t) {
        walk(analysis.triviaBefore(t), t);
        // A version line's token holds its line feed.
        now =
            analysis.tokens[t].code == VERSION_LINE ? Standing::STARTS_LINE : Standing::AFTER_TOKEN;
    }
    // The index one past the last token asks for the pieces after it, so comments at the end of
    // the text count too.
    walk(analysis.triviaBefore(analysis.tokens.size()), analysis.tokens.size());
    return standings;
}

// Every comment stays between the same two tokens; one that starts its line still does, and
// one that follows a token on its line still follows it.
std::string sameStandings(const Analysis& before, const Analysis& after) {
    std::vector<Standing> a = standingsOf(before);
    std::vector<Standing> b = standingsOf(after);
    // The comment lists have been found equal before this runs, so both sides pair up by index.
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k) {
        if (a[k].tokensBefore != b[k].tokensBefore)
            return "comment " + std::to_string(k) + " moved past a token";
        // A comment that followed another comment or a stray may end up standing in any way, as
        // long as it stays between the same tokens.
        if (a[k].kind != Standing::AFTER_OTHER && a[k].kind != b[k].kind)
            return a[k].kind == Standing::STARTS_LINE
                       ? "comment " + std::to_string(k) + " no longer starts its line"
                       : "comment " + std::to_string(k) + " no longer follows its token";
    }
    return {};
}

std::string sameTokens(const Analysis& before, const Analysis& after) {
    // Equal counts keep the index into after.tokens in range below.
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
    // A description with an error yields no files to compare. Asking before alone is enough, as
    // the diagnostics of both texts have just matched.
    if (before.firstError() != nullptr)
        return {};
    GeneratedFiles a = generateInMemory(*before.model);
    GeneratedFiles b = generateInMemory(*after.model);
    if (a.headerName != b.headerName || a.header != b.header ||
        a.implementationName != b.implementationName || a.implementation != b.implementation)
        return "the generated files changed";
    return {};
}

// A text without the places it names: the number after each "line ", and a remark in
// parentheses on where fsm2cpp reports a mistake, which only stands when that is another line.
std::string withoutPlaces(std::string_view text) {
    constexpr std::string_view remark = " (fsm2cpp reports it on line ";
    std::string kept;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text.substr(k, remark.size()) == remark) {
            std::size_t close = text.find(')', k);
            // Without a closing parenthesis the remark is kept as ordinary text, and only its
            // number is dropped.
            if (close != std::string_view::npos) {
                // The loop's own step then passes the parenthesis.
                k = close;
                continue;
            }
        }
        kept += text[k];
        // Looks at what has been kept, not at the input, so the digits are skipped right after the
        // blank is copied. The cast is needed because isdigit is undefined for negative values.
        if (kept.size() >= 5 && kept.compare(kept.size() - 5, 5, "line ") == 0)
            while (k + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[k + 1])))
                ++k;
    }
    return kept;
}

// fsmcheck's findings, each as its severity, code, text, notes and fixes' titles: what a
// finding says without its places.
std::vector<std::string> findingsOf(const Analysis& analysis) {
    std::vector<std::string> findings;
    for (const Finding& finding : checkAnalysis(analysis, CheckOptions()).findings) {
        std::string said =
            std::string(finding.severity == Severity::ERROR ? "error " : "warning ") +
            finding.codeName + ": " + finding.message;
        for (const FindingNote& note : finding.notes)
            said += "; note: " + note.message;
        for (const FixIt& fix : finding.fixes)
            said += "; fix: " + fix.title;
        // Places go before the sort, so a line number cannot influence the order.
        findings.push_back(withoutPlaces(said));
    }
    // Sorted so that the order of reporting does not matter; duplicates stay, so a finding
    // reported twice must be so in both texts.
    std::sort(findings.begin(), findings.end());
    return findings;
}

// fsmcheck finds the same in both texts, but for the places.
std::string sameFindings(const Analysis& before, const Analysis& after) {
    std::vector<std::string> a = findingsOf(before);
    std::vector<std::string> b = findingsOf(after);
    if (a == b)
        return {};
    // Stops at the first unequal pair or at the end of the shorter list. With p, q before and q
    // after, it names 'p' before and 'q' after, although q is in both.
    auto differs = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return "fsmcheck's findings changed: " +
           (differs.first != a.end() ? "'" + *differs.first + "' before" : std::string()) +
           (differs.first != a.end() && differs.second != b.end() ? ", " : "") +
           (differs.second != b.end() ? "'" + *differs.second + "' after" : std::string());
}

} // namespace

OracleVerdict checkFormatting(std::string_view rawText) {
    OracleVerdict verdict;
    Analysis before = analyze(rawText);
    FormatOutcome first = formatText(before, rawText);
    // Input that cannot be formatted is no failure: broken stays empty and formatted false.
    if (!first.formatted)
        return verdict;
    verdict.formatted = true;
    // Stored before the checks, so the output is at hand whichever of them fails.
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
    // From here each check runs only while broken is empty, which keeps the first failure as the
    // one reported.
    verdict.broken = sameStandings(before, after);
    if (verdict.broken.empty())
        verdict.broken = sameTokens(before, after);
    if (verdict.broken.empty())
        verdict.broken = sameMeaning(before, after);
    if (verdict.broken.empty())
        verdict.broken = sameFindings(before, after);
    return verdict;
}

} // namespace fsm2cpp
