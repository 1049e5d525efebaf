/*
 * Parses one document and answers where its names stand. The constructor runs scanner, parser and
 * model builder once, with a TokenRecorder that takes both the parser's tokens and the
 * diagnostics, then walks the recorded tokens to find the header's end and the blocks of the
 * states. Later queries only read: offset lookups are binary searches that need tokens_ in text
 * order. The index keeps a view of the text and a reference to the line table, so both must
 * outlive it.
 */
#include "server/index.h"

#include "model/declarations.h"

#include <algorithm>

namespace fsm2cpp {

// Four roles fall together as STATE, so a search that starts from a next state also finds the
// heads, the initial state and the base mentions of that name.
NameKind nameKindOf(TokenRole role) {
    switch (role) {
    case TokenRole::INITIAL_STATE:
    case TokenRole::STATE_HEAD:
    case TokenRole::BASE_STATE:
    case TokenRole::NEXT_STATE:
        return NameKind::STATE;
    case TokenRole::EVENT:
        return NameKind::EVENT;
    case TokenRole::ACTION:
        return NameKind::ACTION;
    case TokenRole::HEADER_FILE:
        return NameKind::HEADER_FILE;
    default:
        return NameKind::NONE;
    }
}

// Keeps every token the parser takes and notes where a syntax error stopped it; the naming
// rules' diagnostics are fsmcheck's to report, not the index's.
class TokenRecorder : public TokenObserver, public DiagnosticSink {
  public:
    explicit TokenRecorder(DocumentIndex& index) : index_(index) {}

    void tokenTaken(int code, TokenRole role, std::string_view text,
                    const SourcePlace& place) override {
        IndexedToken token;
        token.code = code;
        token.role = role;
        token.begin = index_.lines_.beginOf(place);
        token.end = index_.lines_.endOf(place);
        // A name's bytes stand in the text as the scanner took them: no line end inside.
        if (code == WORD) {
            token.text = index_.text_.substr(token.begin, token.end - token.begin);
            if (token.text != text) // not where its place says, should the two ever differ
                token.text = {};
        }
        index_.tokens_.push_back(std::move(token));
    }

    void report(const Diagnostic& diagnostic) override {
        switch (diagnostic.kind) {
        case DiagnosticKind::BufferUnavailable:
        case DiagnosticKind::ReadFailed:
        case DiagnosticKind::BufferOverflow:
        case DiagnosticKind::SyntaxError:
            // Only the first stopping diagnostic counts: once complete_ is false, later ones leave
            // the stop line and offset alone.
            if (index_.complete_) {
                index_.complete_ = false;
                index_.stopLine_ = diagnostic.place.line;
                index_.stopOffset_ = index_.lines_.beginOf(diagnostic.place);
            }
            break;
        default:
            break;
        }
    }

  private:
    DocumentIndex& index_;
};

DocumentIndex::DocumentIndex(std::string_view text, const LineTable& lines)
    : model_(std::make_unique<StateModel>()), lines_(lines), text_(text) {
    TokenRecorder recorder(*this);
    TextModeInput input(readText(text));
    Scanner scanner(input, recorder);
    ModelBuilder builder(*model_, recorder);
    Parser parser(scanner, builder, recorder, &recorder);
    bool whole = parser.parseDescription();
    if (whole)
        parser.parseEndOfInput();

    // The text's size doubles as the mark for no brace found yet, so only the first "{" token sets
    // the offset.
    headerEnd_ = text.size();
    std::vector<std::size_t> headStarts; // the token where each head begins: "(" or the name
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
        const IndexedToken& token = tokens_[i];
        if (token.code == '{' && headerEnd_ == text.size())
            headerEnd_ = token.begin;
        if (token.role == TokenRole::STATE_HEAD)
            headStarts.push_back(i > 0 && tokens_[i - 1].code == '(' ? i - 1 : i);
    }
    // A head's block reaches to the token before the next head, the last head's to the token
    // before the description's closing "}".
    std::size_t last = tokens_.size();
    if (whole && last > 0 && tokens_[last - 1].code == '}')
        --last;
    for (std::size_t k = 0; k < headStarts.size(); ++k) {
        std::size_t next = k + 1 < headStarts.size() ? headStarts[k + 1] : last;
        std::size_t head = tokens_[headStarts[k]].code == '(' ? headStarts[k] + 1 : headStarts[k];
        // If heads start at tokens 5 and 12, the first block ends where token 11 ends; the last
        // block ends with token last - 1.
        std::size_t end = next > head ? tokens_[next - 1].end : tokens_[head].end;
        const State* state = model_->findState(tokens_[head].text);
        // A state may have several heads; only the one whose name stands where the model's head
        // mention does gives the block.
        if (state != nullptr && beginOf(*state) == tokens_[head].begin)
            blocks_.emplace(state, std::make_pair(tokens_[headStarts[k]].begin, end));
    }
}

const IndexedToken* DocumentIndex::nameAt(std::size_t offset) const {
    // Finds the first token that begins past the offset, so the one before it is the last to begin
    // at or before it.
    auto after = std::upper_bound(
        tokens_.begin(), tokens_.end(), offset,
        [](std::size_t at, const IndexedToken& token) { return at < token.begin; });
    if (after == tokens_.begin())
        return nullptr;
    const IndexedToken& token = *(after - 1);
    if (token.code != WORD || offset > token.end)
        return nullptr;
    return &token;
}

const IndexedToken* DocumentIndex::tokenBefore(std::size_t offset) const {
    // Searches by end instead of begin: with ends 3, 7 and 12, offset 7 gives the token ending at
    // 7 and offset 6 the one ending at 3.
    auto after =
        std::upper_bound(tokens_.begin(), tokens_.end(), offset,
                         [](std::size_t at, const IndexedToken& token) { return at < token.end; });
    if (after == tokens_.begin())
        return nullptr;
    return &*(after - 1);
}

std::vector<const IndexedToken*> DocumentIndex::mentionsOf(NameKind kind,
                                                           std::string_view name) const {
    // The pointers lead into tokens_, which does not change after construction, so they hold as
    // long as the index lives.
    std::vector<const IndexedToken*> mentions;
    for (const IndexedToken& token : tokens_)
        if (token.code == WORD && token.text == name && nameKindOf(token.role) == kind)
            mentions.push_back(&token);
    return mentions;
}

std::size_t DocumentIndex::beginOf(const State& state) const {
    return lines_.beginOf(placeOf(state.headMention, *state.name));
}

std::size_t DocumentIndex::endOf(const State& state) const {
    return lines_.endOf(placeOf(state.headMention, *state.name));
}

std::size_t DocumentIndex::blockBeginOf(const State& state) const {
    auto found = blocks_.find(&state);
    // Without a recorded block the name itself stands for it, here with its begin and in
    // blockEndOf with its end.
    return found == blocks_.end() ? beginOf(state) : found->second.first;
}

std::size_t DocumentIndex::blockEndOf(const State& state) const {
    auto found = blocks_.find(&state);
    return found == blocks_.end() ? endOf(state) : found->second.second;
}

} // namespace fsm2cpp
