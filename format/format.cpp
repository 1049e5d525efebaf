#include "format/format.h"

#include "language/token.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace fsm2cpp {

namespace {

constexpr int stateIndent = 2;      // a state block's lines
constexpr int transitionIndent = 4; // a braced body's transitions
constexpr int continuation = 2;     // a construct that a comment breaks goes on this much deeper
// The scanner holds a line from its "/*" through its line feed in 16,382 bytes: a line that
// carries a block comment is never made longer than this from the comment on.
constexpr std::size_t blockCommentLineLimit = 16000;

// How a token stands to the one before it.
enum class Gap : std::uint8_t { GLUE, SPACE, LINE };

struct Placement {
    Gap gap = Gap::SPACE;
    int indent = 0;           // LINE: the line's indent; else the indent of the line it is on
    int commentIndent = 0;    // comments on lines of their own just before the token
    bool opensBlock = false;  // a "{" whose content starts on lines of its own
    bool closesBlock = false; // the "}" that ends such a content, on a line of its own
    // Not LINE: a comment that ends the line before it puts it at the start of a line at indent,
    // as a brace under the line it belongs to, instead of deeper as the rest of a construct.
    bool breaksToIndent = false;
};

bool isHeaderKeyword(int code) {
    return code == FSMNAME_KW || code == CONTEXT_KW || code == INITIAL_KW || code == HEADER_KW;
}

bool startsWithVersionWord(std::string_view text) {
    return text.rfind("Version", 0) == 0 || text.rfind("version", 0) == 0 ||
           text.rfind("VERSION", 0) == 0;
}

// A comment or a run of stray characters between two tokens, and the line ends around it.
struct Element {
    enum Kind : std::uint8_t { LINE_COMMENT, BLOCK_COMMENT, STRAY };
    Kind kind = STRAY;
    std::size_t start = 0;  // of its first character in the text
    std::size_t offset = 0; // of its last character in the text
    std::string text;
    bool lineBefore = false;  // a line end separates it from what stands before it
    bool blankBefore = false; // an empty line does
    bool lineAfter = false;   // a line end follows it
};

// What stands between two tokens.
struct Interval {
    std::vector<Element> elements;
    bool lineBefore = false; // before the token that follows
    bool blankBefore = false;
};

// A carriage return is part of the comment: the line then ends in CR LF, which keeps it.
std::string_view withoutTrailingBlanks(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return text.substr(0, end);
}

// The elements of the trivia pieces. lineEnds: the line ends already passed
// since the last thing written (1 at the start of the text and after a version line).
void collectInterval(const Analysis& analysis, TriviaRange pieces, int lineEnds,
                     Interval& interval) {
    interval.elements.clear();
    for (std::size_t k = pieces.first; k < pieces.first + pieces.count; ++k) {
        const Trivia& piece = analysis.trivia[k];
        std::string_view text = analysis.textOf(piece);
        switch (piece.kind) {
        case TriviaKind::BLANKS:
        case TriviaKind::UNSCANNED:
            break;
        case TriviaKind::LINE_END:
            ++lineEnds;
            if (!interval.elements.empty())
                interval.elements.back().lineAfter = true;
            break;
        case TriviaKind::LINE_COMMENT:
        case TriviaKind::BLOCK_COMMENT:
        case TriviaKind::STRAY_CHARACTER: {
            bool stray = piece.kind == TriviaKind::STRAY_CHARACTER;
            if (stray && lineEnds == 0 && !interval.elements.empty()) {
                Element& last = interval.elements.back();
                if (last.kind == Element::STRAY && last.offset + 1 == piece.offset) {
                    last.text += text;
                    last.offset = piece.offset;
                    break;
                }
            }
            Element element;
            element.kind = stray                                    ? Element::STRAY
                           : piece.kind == TriviaKind::LINE_COMMENT ? Element::LINE_COMMENT
                                                                    : Element::BLOCK_COMMENT;
            element.start = piece.offset;
            element.offset = piece.offset + piece.length - 1;
            element.text =
                element.kind == Element::LINE_COMMENT ? withoutTrailingBlanks(text) : text;
            element.lineBefore = lineEnds > 0;
            element.blankBefore = lineEnds > 1;
            interval.elements.push_back(std::move(element));
            lineEnds = 0;
            break;
        }
        }
    }
    interval.lineBefore = lineEnds > 0;
    interval.blankBefore = lineEnds > 1;
}

// Builds the text line by line and keeps every line as the scanner needs it: nothing after a
// line comment or a version line on their line, no second "*/" on a line with a block comment
// (the comment would reach to it), and a line with a block comment not too long for the
// scanner's buffer.
class Writer {
  public:
    Writer(bool crLfLineEnds, std::size_t expectedSize) : crLf_(crLfLineEnds) {
        out_.reserve(expectedSize + expectedSize / 8);
    }

    // Starts a new line at the indent, after one empty line when blank and allowed.
    void newLine(int indent, bool blank) {
        if (lineHasContent_)
            endLine();
        if (blank && !atBlockStart_ && !blankWritten_ && !out_.empty()) {
            out_ += crLf_ ? "\r\n" : "\n";
            startLine();
            blankWritten_ = true;
        }
        indent_ = indent;
    }

    // OPENER: code that starts with a "/*" that opens no comment, since no "*/" follows on its
    // line; nothing after it on its line may hold one.
    enum Piece { CODE, OPENER, LINE_COMMENT, BLOCK_COMMENT, VERSION_LINE };

    // Appends a piece after a blank (or none when glued); when the line may not take it, on a
    // new line at breakIndent. Returns whether the piece starts its line.
    bool append(std::string_view text, Piece piece, bool glued, int breakIndent) {
        if (lineHasContent_ && (lineClosed_ || breaksBlockComment(text))) {
            endLine();
            indent_ = breakIndent;
        }
        bool comment = piece == LINE_COMMENT || piece == BLOCK_COMMENT;
        trailingCommentAt_ = std::string::npos;
        bool startsLine = !lineHasContent_;
        if (startsLine) {
            out_.append(static_cast<std::size_t>(indent_), ' ');
            lineHasContent_ = true;
            atBlockStart_ = false;
            blankWritten_ = false;
        } else if (!glued) {
            // A comment after a block comment is not moved: the blanks would lengthen the
            // line that the scanner holds from the block comment on.
            if (comment && blockCommentAt_ == std::string::npos)
                trailingCommentAt_ = out_.size();
            out_ += ' ';
        }
        if ((piece == BLOCK_COMMENT || piece == OPENER) && blockCommentAt_ == std::string::npos)
            blockCommentAt_ = out_.size();
        out_ += text;
        lineClosed_ = piece == LINE_COMMENT || piece == VERSION_LINE;
        return startsLine;
    }

    // Nothing more goes on the current line.
    void closeLine() { lineClosed_ = lineHasContent_; }

    // Whether the line may take the code but not then the comment after it, which would go on
    // a line of its own: the code then starts a line, so that the comment stays after it.
    bool separatesComment(std::string_view code, bool glued, std::string_view comment) const {
        if (!lineHasContent_ || lineClosed_ || blockCommentAt_ == std::string::npos ||
            breaksBlockComment(code))
            return false;
        std::size_t codeEnd = out_.size() + (glued ? 0 : 1) + code.size();
        return comment.find("*/") != std::string_view::npos ||
               codeEnd + 1 + comment.size() - blockCommentAt_ > blockCommentLineLimit;
    }

    // The indent of the current line.
    int lineIndent() const { return indent_; }

    // The number of the line that the next piece goes on when it does not start one, from 0.
    std::size_t lineNumber() const { return lines_; }

    // The content that follows starts a block: no empty line before its first line.
    void markBlockStart() { atBlockStart_ = true; }

    std::string finish(bool finalLineEnd) {
        if (lineHasContent_ && finalLineEnd)
            endLine();
        alignTrailingComments();
        return std::move(out_);
    }

  private:
    bool breaksBlockComment(std::string_view text) const {
        if (blockCommentAt_ == std::string::npos)
            return false;
        return text.find("*/") != std::string_view::npos ||
               out_.size() + 1 + text.size() - blockCommentAt_ > blockCommentLineLimit;
    }

    // A line whose content ends with a carriage return takes a carriage return and a line feed
    // in every case, since a line feed alone would make the text-mode layer drop that carriage
    // return. When it is the first line, the whole text takes them, as the first line end sets
    // the text's line ends.
    void endLine() {
        bool endsWithCarriageReturn = !out_.empty() && out_.back() == '\r';
        if (!firstLineEnded_) {
            firstLineEnded_ = true;
            crLf_ = crLf_ || endsWithCarriageReturn;
        }
        if (trailingCommentAt_ != std::string::npos)
            trailingComments_.push_back({lineStart_, trailingCommentAt_, lines_});
        out_ += crLf_ || endsWithCarriageReturn ? "\r\n" : "\n";
        startLine();
        lineHasContent_ = false;
        lineClosed_ = false;
        blockCommentAt_ = std::string::npos;
    }

    void startLine() {
        lineStart_ = out_.size();
        ++lines_;
        trailingCommentAt_ = std::string::npos;
    }

    // The trailing comments of consecutive lines start in one column, one blank after the
    // longest of those lines' code; a comment alone keeps its one blank.
    void alignTrailingComments() {
        if (trailingComments_.empty())
            return;
        std::string aligned;
        aligned.reserve(out_.size() + out_.size() / 4);
        std::size_t copied = 0;
        std::size_t first = 0;
        while (first < trailingComments_.size()) {
            std::size_t end = first + 1;
            while (end < trailingComments_.size() &&
                   trailingComments_[end].line == trailingComments_[end - 1].line + 1)
                ++end;
            std::size_t widest = 0;
            for (std::size_t k = first; k < end; ++k)
                widest =
                    std::max(widest, trailingComments_[k].codeEnd - trailingComments_[k].lineStart);
            for (std::size_t k = first; k < end; ++k) {
                const TrailingComment& comment = trailingComments_[k];
                aligned.append(out_, copied, comment.codeEnd - copied);
                aligned.append(widest - (comment.codeEnd - comment.lineStart), ' ');
                copied = comment.codeEnd;
            }
            first = end;
        }
        aligned.append(out_, copied, std::string::npos);
        out_ = std::move(aligned);
    }

    struct TrailingComment {
        std::size_t lineStart;
        std::size_t codeEnd; // the blank before the comment
        std::size_t line;
    };

    std::string out_;
    bool crLf_;
    std::size_t lineStart_ = 0;
    std::size_t lines_ = 0;
    std::size_t trailingCommentAt_ = std::string::npos;
    std::vector<TrailingComment> trailingComments_;
    bool firstLineEnded_ = false;
    bool lineHasContent_ = false;
    bool lineClosed_ = false;
    bool atBlockStart_ = true;
    bool blankWritten_ = false;
    int indent_ = 0;
    std::size_t blockCommentAt_ = std::string::npos;
};

class Layout {
  public:
    explicit Layout(const Analysis& analysis)
        : analysis_(analysis), writer_(analysis.crLfLineEnds, analysis.text.size()),
          covered_(coveredLines(analysis)) {}

    // Writes the token of the index with what stands before it; tokens come in order.
    void token(std::size_t index, const Placement& placement) {
        if (verbatimTail_)
            return;
        const Token& token = analysis_.tokens[index];
        collectInterval(analysis_, analysis_.triviaBefore(index), lineEnds_, interval_);
        if (token.code == WORD && startsWithVersionWord(analysis_.textOf(token))) {
            // Such a word is a name only on a last line without a line feed: it and what
            // follows it stay on that line, unchanged.
            writeToken(placement,
                       std::string_view(analysis_.text).substr(analysis_.offsetOf(token)), token,
                       {});
            verbatimTail_ = true;
            return;
        }
        writeToken(placement, analysis_.textOf(token), token, trailingCommentOf(index));
        lineEnds_ = token.code == VERSION_LINE ? 1 : 0;
    }

    // The indent of the line that the last token went on.
    int lineIndent() const { return writer_.lineIndent(); }

    // What follows the last token, then the whole text.
    std::string finish() {
        if (verbatimTail_)
            return writer_.finish(false);
        collectInterval(analysis_, analysis_.triviaBefore(analysis_.tokens.size()), lineEnds_,
                        interval_);
        writeElements(0, true);
        return writer_.finish(!verbatimTail_);
    }

  private:
    // The lines that a "// fsmcheck:" comment covers: each such comment on a line of its own
    // after the first token covers the line after it, whose tokens the layout keeps together on
    // one line of their own, so that the comment covers the same tokens once formatted.
    static std::vector<bool> coveredLines(const Analysis& analysis) {
        std::vector<bool> covered(static_cast<std::size_t>(analysis.lines.count()) + 2, false);
        if (analysis.tokens.empty())
            return covered;
        for (const Trivia& piece : analysis.trivia) {
            if (piece.kind != TriviaKind::LINE_COMMENT ||
                piece.offset < analysis.offsetOf(analysis.tokens[0]))
                continue;
            int line = analysis.lines.lineHolding(piece.offset);
            std::string_view before(analysis.text.data() + analysis.lines.startOf(line),
                                    piece.offset - analysis.lines.startOf(line));
            std::string_view comment = analysis.textOf(piece).substr(2);
            comment.remove_prefix(std::min(comment.find_first_not_of(" \t"), comment.size()));
            if (before.find_first_not_of(" \t") == std::string_view::npos &&
                comment.rfind("fsmcheck:", 0) == 0)
                covered[static_cast<std::size_t>(line) + 1] = true;
        }
        return covered;
    }

    bool isCovered(int line) const {
        return line > 0 && static_cast<std::size_t>(line) < covered_.size() &&
               covered_[static_cast<std::size_t>(line)];
    }

    // How the piece after an interval's elements stands to the last of them.
    enum class After {
        NEW_LINE, // a line end follows the last element
        LEADING,  // the last element is on a line that an element of the interval starts
        INLINE,   // the last element follows a token on its line
    };

    // The interval's elements, at the indent where they start a line; the first elements of
    // count when not all. Two slashes side by side stand only on a last line without a line
    // feed, which would make them a comment: they and what follows them stay as they are.
    After writeElements(int indent, bool blankAllowed, std::size_t count = std::string::npos) {
        After after = After::INLINE;
        count = std::min(count, interval_.elements.size());
        for (std::size_t k = 0; k < count; ++k) {
            const Element& element = interval_.elements[k];
            bool afterDirective = k > 0 && isDirective(interval_.elements[k - 1]);
            if (element.lineBefore)
                writer_.newLine(indent, (blankAllowed || afterDirective) && element.blankBefore);
            // Where the writer must break before it, it stands as on a line of its own.
            Writer::Piece piece = element.kind == Element::LINE_COMMENT    ? Writer::LINE_COMMENT
                                  : element.kind == Element::BLOCK_COMMENT ? Writer::BLOCK_COMMENT
                                                                           : Writer::CODE;
            std::string_view text = element.text;
            if (element.kind == Element::STRAY && text.find("//") != std::string_view::npos) {
                text = std::string_view(analysis_.text).substr(element.start);
                verbatimTail_ = true;
            }
            if (writer_.append(text, piece, false, indent))
                after = After::LEADING;
            if (verbatimTail_)
                return after;
            if (element.lineAfter) {
                writer_.closeLine();
                after = After::NEW_LINE;
            }
        }
        return after;
    }

    // The comment that follows the token of the index on its line, if one does.
    std::string_view trailingCommentOf(std::size_t index) const {
        TriviaRange after = analysis_.triviaBefore(index + 1);
        for (std::size_t k = after.first; k < after.first + after.count; ++k) {
            const Trivia& piece = analysis_.trivia[k];
            if (piece.kind == TriviaKind::LINE_COMMENT || piece.kind == TriviaKind::BLOCK_COMMENT)
                return analysis_.textOf(piece);
            if (piece.kind != TriviaKind::BLANKS && piece.kind != TriviaKind::UNSCANNED)
                break;
        }
        return {};
    }

    // Whether the interval ends with a "/" right before the token, a "*": together they are a
    // "/*" that opens no comment, and they stay together.
    bool endsWithOpener(const Token& token) const {
        if (token.code != '*' || interval_.elements.empty())
            return false;
        const Element& last = interval_.elements.back();
        return last.kind == Element::STRAY && last.text.back() == '/' &&
               last.offset + 1 == analysis_.offsetOf(token);
    }

    // Whether the element is a "// fsmcheck:" comment that covers the line after it.
    bool isDirective(const Element& element) const {
        return element.kind == Element::LINE_COMMENT &&
               isCovered(analysis_.lines.lineHolding(element.offset) + 1);
    }

    void writeToken(const Placement& placement, std::string_view text, const Token& token,
                    std::string_view trailingComment) {
        int line = token.line;
        // A token on the covered line of the tokens before it stays on their line.
        bool onCoveredLine = coveredLine_ != 0 && line == coveredLine_;
        bool onLine = placement.gap == Gap::LINE && !onCoveredLine;
        int breakIndent =
            onLine || placement.breaksToIndent ? placement.indent : placement.indent + continuation;
        // A "/" right before the token goes with it, and what stood before the "/" stands
        // before the token.
        bool opener = endsWithOpener(token);
        std::string joined;
        bool blankBefore = interval_.blankBefore;
        if (opener) {
            joined = interval_.elements.back().text + std::string(text);
            text = joined;
            blankBefore = interval_.elements.back().blankBefore;
        }
        std::size_t written = interval_.elements.size() - (opener ? 1 : 0);
        After after = writeElements(placement.commentIndent, onLine, written);
        if (verbatimTail_)
            return;
        // An empty line after a "// fsmcheck:" comment stays, so that the comment still covers
        // no token.
        bool afterDirective = written > 0 && isDirective(interval_.elements[written - 1]);
        bool blank = blankBefore && ((onLine && !placement.closesBlock) || afterDirective);
        bool glued = false;
        if (written > 0) {
            // A token that starts a line does so after a comment that ends a line's tokens; it
            // stays after one that starts its line.
            if (after == After::NEW_LINE || (after == After::INLINE && onLine))
                writer_.newLine(breakIndent, blank);
        } else if (onLine) {
            writer_.newLine(placement.indent, blank);
        } else {
            glued = placement.gap == Gap::GLUE;
        }
        // No other token joins a covered line.
        if (coveredLine_ != 0 && !onCoveredLine && writer_.lineNumber() == coveredOutputLine_)
            writer_.newLine(breakIndent, false);
        Writer::Piece piece = opener ? Writer::OPENER : Writer::CODE;
        if (token.code == VERSION_LINE) {
            text.remove_suffix(1); // its line feed: the writer ends the line
            piece = Writer::VERSION_LINE;
        } else if (writer_.separatesComment(text, glued, trailingComment)) {
            writer_.newLine(breakIndent, false);
        }
        writer_.append(text, piece, glued, breakIndent);
        if (placement.opensBlock)
            writer_.markBlockStart();
        coveredLine_ = isCovered(line) ? line : 0;
        coveredOutputLine_ = writer_.lineNumber();
    }

    const Analysis& analysis_;
    Writer writer_;
    Interval interval_;
    std::vector<bool> covered_;
    int coveredLine_ = 0;               // the covered line of the last token, if it is on one
    std::size_t coveredOutputLine_ = 0; // the line that the last token went on
    int lineEnds_ = 1; // since the last token: the text's start and a version line count one
    bool verbatimTail_ = false;
};

// Walks the tokens by the grammar and decides where each one stands. Fails where the tokens do
// not follow the grammar, which a text that can be formatted never does.
class Planner {
  public:
    Planner(const Analysis& analysis, Layout& layout) : analysis_(analysis), layout_(layout) {}

    // Hands each token to the layout, with its place.
    bool plan() {
        if (!headerItems() || !take('{', {Gap::LINE, 0, 0, true}))
            return false;
        while (!at('}')) {
            if (!stateBlock())
                return false;
        }
        if (!closeBlock(0))
            return false;
        return next_ == analysis_.tokens.size();
    }

  private:
    bool at(int code) const {
        return next_ < analysis_.tokens.size() && analysis_.tokens[next_].code == code;
    }

    bool take(int code, const Placement& placement) {
        if (!at(code))
            return false;
        layout_.token(next_++, placement);
        return true;
    }

    // A comment before a token within a line's construct goes on as the construct does.
    bool take(int code, Gap gap, int indent) {
        return take(code, {gap, indent, gap == Gap::LINE ? indent : indent + continuation});
    }

    bool closeBlock(int indent) {
        return take('}', {Gap::LINE, indent, indent + stateIndent, false, true});
    }

    bool headerItems() {
        for (;;) {
            if (at(VERSION_LINE)) {
                take(VERSION_LINE, Gap::LINE, 0);
            } else if (next_ < analysis_.tokens.size() &&
                       isHeaderKeyword(analysis_.tokens[next_].code)) {
                take(analysis_.tokens[next_].code, Gap::LINE, 0);
                if (!take(WORD, Gap::SPACE, 0))
                    return false;
            } else {
                return true;
            }
        }
    }

    bool stateBlock() {
        if (take('(', Gap::LINE, stateIndent)) {
            if (!take(WORD, Gap::GLUE, stateIndent) || !take(')', Gap::GLUE, stateIndent))
                return false;
        } else if (!take(WORD, Gap::LINE, stateIndent)) {
            return false;
        }
        if (take(':', Gap::SPACE, stateIndent) && !take(WORD, Gap::SPACE, stateIndent))
            return false;
        return stateBody();
    }

    bool stateBody() {
        if (take('*', Gap::SPACE, stateIndent))
            return true;
        if (!at('{'))
            return transition(Gap::SPACE, stateIndent);
        bool empty = next_ + 1 < analysis_.tokens.size() &&
                     analysis_.tokens[next_ + 1].code == '}' && !hasCommentOrStray(next_ + 1);
        take('{', {Gap::SPACE, stateIndent, stateIndent, !empty, false, true});
        if (empty)
            return take('}', Gap::SPACE, stateIndent);
        while (!at('}')) {
            if (!take('*', Gap::LINE, transitionIndent) && !transition(Gap::LINE, transitionIndent))
                return false;
        }
        return closeBlock(stateIndent);
    }

    bool transition(Gap gap, int indent) {
        if (!take(WORD, gap, indent) || !take(WORD, Gap::SPACE, indent))
            return false;
        if (take(WORD, Gap::SPACE, indent))
            return true;
        if (!take('{', Gap::SPACE, indent))
            return false;
        int braceIndent = layout_.lineIndent();
        while (take(WORD, Gap::SPACE, indent)) {
        }
        return take('}', {Gap::SPACE, braceIndent, braceIndent + continuation, false, false, true});
    }

    // Whether a comment or a stray character stands before the token.
    bool hasCommentOrStray(std::size_t index) const {
        TriviaRange before = analysis_.triviaBefore(index);
        for (std::size_t k = before.first; k < before.first + before.count; ++k) {
            TriviaKind kind = analysis_.trivia[k].kind;
            if (kind != TriviaKind::BLANKS && kind != TriviaKind::LINE_END)
                return true;
        }
        return false;
    }

    const Analysis& analysis_;
    Layout& layout_;
    std::size_t next_ = 0;
};

constexpr char endOfInputMark = 26;

} // namespace

// Read to its end without a syntax error or a scanner failure: the analysis is complete only
// when no diagnostic stopped the parse.
bool canFormat(const Analysis& analysis) {
    return analysis.readErrorNumber == 0 && analysis.inputComplete;
}

FormatOutcome formatDescription(const Analysis& analysis) {
    FormatOutcome outcome;
    if (!canFormat(analysis))
        return outcome;
    Layout layout(analysis);
    if (!Planner(analysis, layout).plan())
        return outcome;
    outcome.text = layout.finish();
    outcome.formatted = true;
    return outcome;
}

FormatOutcome formatText(const Analysis& analysis, std::string_view rawText) {
    FormatOutcome outcome = formatDescription(analysis);
    std::size_t mark = rawText.find(endOfInputMark);
    if (outcome.formatted && mark != std::string_view::npos)
        outcome.text += rawText.substr(mark);
    return outcome;
}

} // namespace fsm2cpp
