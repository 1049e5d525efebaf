// What an editor shows of a description, as plain values over one snapshot: findings with their
// fixes, navigation, hovers, completions, symbols, folding ranges, inlay hints, semantic tokens
// and the formatter's edits. Positions come in and spans go out in the snapshot's encoding. The
// language server turns these values into its protocol's messages and the playground into the
// page's marks; neither maps a place or counts a code unit of its own.
#pragma once

#include "editor/snapshot.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fsm2cpp {

// A stretch of the text twice over: as lines and characters, and as code units from the text's
// start (from..to), both in the line table's encoding.
struct EditorSpan {
    ProtocolRange range;
    std::size_t from = 0;
    std::size_t to = 0;
};

// The span of the bytes begin..end of the text (an end before the begin taken as the begin).
EditorSpan spanOf(const LineTable& lines, std::size_t begin, std::size_t end);
// The span of a front-end place.
EditorSpan spanOf(const LineTable& lines, const SourcePlace& place);

struct EditorEdit {
    EditorSpan span;
    std::string newText;
};

// Findings.

struct EditorNote {
    SourcePlace place;
    EditorSpan span;
    std::string message;
};

struct EditorFix {
    std::string title;
    std::vector<EditorEdit> edits;
};

struct EditorFinding {
    Severity severity = Severity::ERROR;
    std::string code;
    std::string message;
    SourcePlace place;
    EditorSpan span;
    std::vector<EditorNote> notes;
    std::vector<EditorFix> fixes;
};

// How a fix's line feeds are written into the text: as line feeds, or as carriage return and
// line feed for a text whose lines end so.
enum class LineEnds { LINE_FEED, CR_LF };

// One finding of fsmcheck in the text's spans.
EditorFinding editorFinding(const Finding& finding, const LineTable& lines, LineEnds lineEnds);
// Every finding of the check, in its order.
std::vector<EditorFinding> editorFindings(const CheckResult& result, const LineTable& lines,
                                          LineEnds lineEnds);
// The snapshot's findings, their fixes in the text's own line ends.
std::vector<EditorFinding> editorFindings(const Snapshot& snapshot);
// The snapshot's findings that have fixes and whose ranges meet the range.
std::vector<EditorFinding> fixableFindings(const Snapshot& snapshot, const ProtocolRange& range);

// Names: where they are declared and mentioned.

// The name the parser took at the position, a character past its line's end standing for that
// end; none on a line that does not exist.
std::optional<IndexedToken> nameAtPosition(const Snapshot& snapshot,
                                           const ProtocolPosition& position);
EditorSpan spanOf(const Snapshot& snapshot, const IndexedToken& token);
// Whether a rename, references and highlight apply to names of the kind.
bool isRenameable(NameKind kind);

// The name in the first head of the state mentioned at the position.
std::optional<EditorSpan> definitionAt(const Snapshot& snapshot, const ProtocolPosition& position);

// Every mention of the state, event or action at the position, in text order; the declaring
// head's only when includeDeclaration.
std::vector<EditorSpan> referencesAt(const Snapshot& snapshot, const ProtocolPosition& position,
                                     bool includeDeclaration);

enum class HighlightKind { TEXT, READ, WRITE };

struct Highlight {
    EditorSpan span;
    HighlightKind kind = HighlightKind::TEXT;
};

// Every mention of the name at the position; a state's heads are WRITE, its other mentions READ.
std::vector<Highlight> highlightsAt(const Snapshot& snapshot, const ProtocolPosition& position);

struct RenameTarget {
    EditorSpan span;
    std::string placeholder;
};

// The name at the position when it can be renamed.
std::optional<RenameTarget> renameTargetAt(const Snapshot& snapshot,
                                           const ProtocolPosition& position);

struct RenameOutcome {
    enum Status { NO_NAME, REFUSED, RENAMED } status = NO_NAME;
    std::string reason; // why, when REFUSED
    std::vector<EditorEdit> edits;
};

// The edits that rename every mention of the name at the position: NO_NAME where no
// renameable name stands, REFUSED with the reason when the new name cannot be taken.
RenameOutcome renameAt(const Snapshot& snapshot, const ProtocolPosition& position,
                       const std::string& newName);

// Hover: a state's kind, super states and the transition taken on each event; an event's
// handlers; an action's callers; the machine's counts.

struct HoverText {
    std::string markdown;
    EditorSpan span;
};

std::optional<HoverText> hoverAt(const Snapshot& snapshot, const ProtocolPosition& position);

// Completion: state names where a next state, a super state or the initial state stands,
// actions in an action list, inherited events in a state's block; the header keywords before
// the first "{".

enum class CompletionKind { FUNCTION, CLASS, INTERFACE, KEYWORD, EVENT };

struct Completion {
    std::string label;
    CompletionKind kind = CompletionKind::KEYWORD;
    std::string detail; // empty for none
};

std::vector<Completion> completionsAt(const Snapshot& snapshot, const ProtocolPosition& position);

// Symbols.

enum class SymbolKind { FILE, MODULE, CLASS, PROPERTY, INTERFACE, STRING };

struct DocumentSymbol {
    std::string name;
    std::string detail;
    SymbolKind kind = SymbolKind::CLASS;
    EditorSpan span;      // the whole item: a state from its head to the end of its block
    EditorSpan selection; // its name
    std::vector<DocumentSymbol> children; // a super state's sub states
};

// The header items, then the states as a tree in which super states hold their sub states
// (below 64 levels, a state's descendants follow it flat).
std::vector<DocumentSymbol> documentSymbols(const Snapshot& snapshot);

struct WorkspaceSymbol {
    std::string name;
    SymbolKind kind = SymbolKind::CLASS;
    EditorSpan span;
    std::string container; // empty for none
};

// The machine's name and the states whose names hold the query's characters in order, ignoring
// case; at most room of them.
std::vector<WorkspaceSymbol> workspaceSymbols(const Snapshot& snapshot, std::string_view query,
                                              std::size_t room);

struct HeaderLink {
    EditorSpan span;
    std::string path;
};

// Each Header name whose file exists in the directory, with that file's path.
std::vector<HeaderLink> headerLinks(const Snapshot& snapshot, const std::string& directory);

// Layout.

struct FoldingRange {
    int startLine = 0;
    int endLine = 0;
    bool comment = false; // line comments on consecutive lines
};

// The state list, each state's block, action lists and comments that span lines.
std::vector<FoldingRange> foldingRanges(const Snapshot& snapshot);

struct InlayHint {
    ProtocolPosition position;
    std::string label;
};

// After each head in the range of a state with a super state, how many transitions it inherits.
std::vector<InlayHint> inlayHints(const Snapshot& snapshot, const ProtocolRange& range);

// The token types, in the order in which a legend names them.
enum SemanticTokenType : std::uint32_t {
    KEYWORD_TOKEN,
    NAMESPACE_TOKEN, // the machine's name
    TYPE_TOKEN,      // the context class
    CLASS_TOKEN,     // a concrete state, or a name no head declares
    INTERFACE_TOKEN, // a super state
    EVENT_TOKEN,
    FUNCTION_TOKEN, // an action
    STRING_TOKEN,   // a header file, a version line's text
    COMMENT_TOKEN,
};
// The modifiers, as bits.
enum SemanticTokenModifier : std::uint32_t { DECLARATION_MODIFIER = 1 };

struct SemanticToken {
    int line = 0;
    int character = 0;
    int length = 0;
    std::uint32_t type = KEYWORD_TOKEN;
    std::uint32_t modifiers = 0;
};

// Every coloured stretch of the text in text order, each within one line and not empty.
std::vector<SemanticToken> semanticTokens(const Snapshot& snapshot);

struct FormatEdits {
    bool formatted = false;
    std::string refusal; // fsmcheck's first error's line, naming the file, when not formatted
    std::vector<EditorEdit> edits;
};

// fsmfmt's layout as the edits of the lines that change.
FormatEdits formattingEdits(const Snapshot& snapshot, std::string_view fileName);
// The layout of the header or the state blocks the range touches.
FormatEdits rangeFormattingEdits(const Snapshot& snapshot, std::string_view fileName,
                                 const ProtocolRange& range);

} // namespace fsm2cpp
