// The editor files against the compiler. The TextMate grammar is read as JSON and run as an
// editor runs it, on lines built from the compiler's own keyword tables and on every bundled
// description; its tokens must be the scanner's tokens, and what it leaves uncoloured must be what
// the scanner echoes. The Vim syntax file must colour every character as the grammar does.
#include "fsm2cpp_version.h"
#include "language/input.h"
#include "language/scanner.h"
#include "language/token.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

using namespace fsm2cpp;

namespace fs = std::filesystem;

namespace {

// Checks the editor support by computing the same answer in two ways and comparing. A small JSON
// reader loads the grammar, collectRules flattens it into an ordered list, and colour() runs that
// list over a line to give spans. tokensOf turns the spans into the tokens and echoed characters
// that scanLine gets from the real scanner, while classesOf turns them into one letter per byte
// for comparison with what Vim reports. Both comparisons draw their lines from corpus(). Spans
// point into the rule list, so a test keeps its rules alive for as long as it uses a colouring.
const std::string editorsDirectory = std::string(SOURCE_DIRECTORY) + "/editors";
// Must stay below editorsDirectory: strings at this level are initialised in the order they are
// defined, and this one reads the other.
const std::string grammarPath = editorsDirectory + "/vscode/fsm.tmLanguage.json";

// A JSON value, and a strict reader of the JSON text format: no comments, no trailing commas.
struct Json {
    // The default NUL serves both for a JSON null and for a member that is absent, and checks on
    // NUL below rely on that.
    enum Kind { NUL, BOOLEAN, NUMBER, STRING, ARRAY, OBJECT } kind = NUL;
    // Stays empty for numbers and booleans, of which only the kind is kept.
    std::string text; // a string's value
    std::vector<Json> items;
    std::map<std::string, Json> members;

    // An absent key gives a shared empty value instead of an insertion or an exception, so lookups
    // can be chained and tested by kind, by empty text or by a count of zero items.
    const Json& operator[](const std::string& key) const {
        static const Json missing;
        auto found = members.find(key);
        return found == members.end() ? missing : found->second;
    }
};

// A recursive descent reader with one cursor, at_, that moves only forward. read() and
// readString() call each other's helpers, each leaving the cursor just after what it took, and
// every error leaves by exception. A reader is therefore good for one document.
class JsonReader {
  public:
    explicit JsonReader(const std::string& text) : text_(text) {}

    Json document() {
        Json value = read();
        skipBlanks();
        // A value followed by anything but blanks is refused: in "{"a": 1} x" the cursor stops at
        // the x, short of the end.
        if (at_ != text_.size())
            fail("text after the value");
        return value;
    }

  private:
    // Marked noreturn because callers go on as if the check had passed, with no return after the
    // call. The offset is the cursor's position, which may already be past the character at fault.
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(what + " at offset " + std::to_string(at_));
    }
    void skipBlanks() {
        while (at_ < text_.size() && std::strchr(" \t\r\n", text_[at_]) != nullptr)
            ++at_;
    }
    // Takes the character if it comes next after blanks. The blanks are consumed even when the
    // answer is false.
    bool accept(char c) {
        skipBlanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!accept(c))
            fail(std::string("expected '") + c + "'");
    }
    // Compares just the length of the word, so "truex" passes here and is refused by whatever is
    // expected next.
    void literal(const char* word) {
        std::size_t length = std::strlen(word);
        if (text_.compare(at_, length, word) != 0)
            fail("unknown word");
        at_ += length;
    }

    // Chooses the kind of value by its first character and calls itself for members and items, so
    // nesting goes as deep as the text does.
    Json read() {
        skipBlanks();
        if (at_ == text_.size())
            fail("missing value");
        Json value;
        char c = text_[at_];
        if (c == '{') {
            value.kind = Json::OBJECT;
            ++at_;
            // The empty object is settled before the loop, because each round of the loop demands
            // a key. That demand is also what refuses a trailing comma: in {"a": 1,} the round
            // after the comma meets the brace instead of a quote.
            if (accept('}'))
                return value;
            do {
                skipBlanks();
                std::string key = readString();
                expect(':');
                // emplace keeps the first value and reports false for a key already present, which
                // is turned into an error here.
                if (!value.members.emplace(key, read()).second)
                    fail("duplicate key " + key);
            } while (accept(','));
            expect('}');
        } else if (c == '[') {
            value.kind = Json::ARRAY;
            ++at_;
            if (accept(']'))
                return value;
            do
                value.items.push_back(read());
            while (accept(','));
            // In "[1 2]" no comma follows the 1, so the loop ends and the 2 is met where the
            // bracket is due.
            expect(']');
        } else if (c == '"') {
            value.kind = Json::STRING;
            value.text = readString();
        } else if (c == 't' || c == 'f') {
            value.kind = Json::BOOLEAN;
            literal(c == 't' ? "true" : "false");
        } else if (c == 'n') {
            // The kind needs no setting, as NUL is the default.
            literal("null");
        } else {
            value.kind = Json::NUMBER;
            // A leading zero ends the number: of "01" only the 0 matches, and the 1 left over is
            // refused by the caller.
            static const std::regex number("-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][-+]?[0-9]+)?");
            std::smatch match;
            // A named copy, because the match holds iterators into the string it searched.
            // match_continuous ties the match to the cursor, so a number further on cannot be
            // found instead.
            std::string rest = text_.substr(at_);
            if (!std::regex_search(rest, match, number, std::regex_constants::match_continuous))
                fail("not a value");
            at_ += match.length(0);
        }
        return value;
    }

    std::string readString() {
        if (at_ == text_.size() || text_[at_] != '"')
            fail("expected a string");
        ++at_;
        std::string value;
        for (;;) {
            if (at_ == text_.size())
                fail("unterminated string");
            // Unsigned, so that bytes of 0x80 and above are not taken as negative and refused as
            // control characters by the test against 0x20.
            unsigned char c = text_[at_++];
            if (c == '"')
                return value;
            if (c < 0x20)
                fail("control character in a string");
            if (c != '\\') {
                value += static_cast<char>(c);
                continue;
            }
            if (at_ == text_.size())
                fail("unterminated escape");
            char escape = text_[at_++];
            const char* plain = std::strchr("\"\\/bfnrt", escape);
            if (plain != nullptr && escape != '\0') {
                value += "\"\\/\b\f\n\r\t"[plain - "\"\\/bfnrt"];
            } else if (escape == 'u' && at_ + 4 <= text_.size() &&
                       std::all_of(text_.begin() + at_, text_.begin() + at_ + 4,
                                   [](unsigned char h) { return std::isxdigit(h); })) {
                unsigned code = std::stoul(text_.substr(at_, 4), nullptr, 16);
                at_ += 4;
                if (code >= 0x80) // the grammar's texts are ASCII; enough to keep the check strict
                    fail("non-ASCII \\u escape");
                value += static_cast<char>(code);
            } else {
                fail("bad escape");
            }
        }
    }

    // A reference, not a copy: the string must outlive the reader, which is why callers put the
    // text in a variable first.
    const std::string& text_;
    std::size_t at_ = 0;
};

Json readJson(const std::string& path) {
    std::string text = readFile(path);
    return JsonReader(text).document();
}

// A token as the parser sees it: the scanner's code, and the text of a name or version line.
struct Token {
    // For punctuation the code is that of the character itself, such as 123 for "{".
    int code;
    std::string text;
};

bool operator==(const Token& a, const Token& b) {
    return a.code == b.code && a.text == b.text;
}

// Lets a failed comparison of token lists show codes and texts, such as {123} for an opening
// brace.
std::ostream& operator<<(std::ostream& out, const Token& token) {
    out << "{" << token.code;
    if (!token.text.empty())
        out << " \"" << token.text << "\"";
    return out << "}";
}

// Both sides of the comparison end in this form, one filled by scanLine and the other by tokensOf.
struct Scanned {
    std::vector<Token> tokens;
    std::string echoed;
};

// Collects the bytes the scanner echoes.
class EchoedBytes : public DiagnosticSink {
  public:
    // Reports of other kinds are dropped, since only the echoed characters have a counterpart in
    // the colouring.
    void report(const Diagnostic& diagnostic) override {
        if (diagnostic.kind == DiagnosticKind::EchoedCharacter)
            text += diagnostic.text;
    }
    std::string text;
};

// The compiler's scanner on one line and its line feed.
Scanned scanLine(const std::string& line) {
    // The scanner gets a complete line. The line feed also ends up in the text of a version token,
    // which tokensOf allows for.
    std::string input = line + "\n";
    TextModeInput textMode(readText(input));
    EchoedBytes echo;
    Scanned scanned;
    Scanner scanner(textMode, echo);
    for (int code; (code = scanner.nextToken()) != END_OF_INPUT;) {
        // Other tokens get an empty text, as they do in tokensOf, so that comparing them rests on
        // the code alone.
        bool carriesText = code == WORD || code == VERSION_LINE;
        scanned.tokens.push_back({code, carriesText ? std::string(scanner.tokenValue()) : ""});
    }
    // Read after the loop, when the scanner has reached the end of input and has reported all it
    // will.
    scanned.echoed = echo.text;
    return scanned;
}

struct Rule {
    std::string scope;
    // Kept beside the compiled pattern for failure messages, as std::regex does not give its text
    // back.
    std::string source;
    std::regex pattern;
};

// The grammar's rules in the order an editor tries them, includes and nested lists resolved.
// Every rule must be a one-line match, which is all that this reading of the grammar runs.
void collectRules(const Json& patterns, const Json& repository, std::vector<Rule>& rules) {
    for (const Json& entry : patterns.items) {
        const std::string& include = entry["include"].text;
        if (!include.empty()) {
            // Only references into the grammar's own repository are followed. A failed ASSERT
            // leaves this call alone, and the caller goes on with its next entry in a test already
            // marked as failed.
            ASSERT_EQ(include[0], '#') << include;
            const Json& target = repository[include.substr(1)];
            ASSERT_EQ(target.kind, Json::OBJECT) << "no repository entry " << include;
            // Wrapping the target in a list of one lets the recursion treat it like any other
            // entry, be it a match rule, a nested list or a further include. Includes must not
            // form a circle, as each is expanded where it stands.
            Json list;
            list.items.push_back(target);
            collectRules(list, repository, rules);
        } else if (entry["patterns"].kind == Json::ARRAY) {
            collectRules(entry["patterns"], repository, rules);
        } else {
            // Absent members read as NUL, so this refuses any entry that has a begin pattern.
            ASSERT_EQ(entry["begin"].kind, Json::NUL) << "a begin/end rule: no token spans lines";
            ASSERT_EQ(entry["match"].kind, Json::STRING);
            ASSERT_EQ(entry["name"].kind, Json::STRING) << entry["match"].text;
            // ECMAScript, the flavour std::regex offers, shares with the editors' Oniguruma
            // what these patterns use: classes, alternation, greedy repeats, lookahead and $.
            rules.push_back(
                {entry["name"].text, entry["match"].text, std::regex(entry["match"].text)});
        }
    }
}

struct Colouring {
    struct Span {
        // Byte offsets into the line. Spans are stored from left to right and do not overlap,
        // which tokensOf depends on.
        std::size_t start, length;
        // Points into the vector given to colour(), which must neither go away nor grow while the
        // colouring is in use.
        const Rule* rule;
    };
    std::vector<Span> spans;
};

// Runs the rules over one line as an editor does: from the current position, the rule whose
// match starts first wins, the earlier rule on a tie; the match is consumed and the search goes
// on after it.
Colouring colour(const std::vector<Rule>& rules, const std::string& line) {
    Colouring result;
    std::size_t position = 0;
    while (position < line.size()) {
        const Rule* best = nullptr;
        std::smatch bestMatch;
        // After the first match the search starts inside the line. The flag says that a character
        // precedes that point, so a word boundary in a pattern is judged against it and not as if
        // the line began there.
        auto flags = position > 0 ? std::regex_constants::match_prev_avail
                                  : std::regex_constants::match_default;
        for (const Rule& rule : rules) {
            std::smatch match;
            if (!std::regex_search(line.cbegin() + position, line.cend(), match, rule.pattern,
                                   flags))
                continue;
            // Strictly less, so on a tie the rule listed first stays. Changing it to "less or
            // equal" would reverse the precedence of the grammar's rules.
            if (best == nullptr || match.position(0) < bestMatch.position(0)) {
                best = &rule;
                bestMatch = match;
            }
        }
        // No rule matches anywhere in the rest of the line, which is left uncoloured.
        if (best == nullptr)
            break;
        // Match positions count from where the search began: a match at 1 in a search from 7
        // starts at 8 in the line.
        std::size_t start = position + bestMatch.position(0);
        EXPECT_GT(bestMatch.length(0), 0) << best->source << " matches empty text in " << line;
        // An empty match has just been reported as a failure, but the position must still advance
        // by at least one or the loop would not end.
        std::size_t length = std::max<std::size_t>(bestMatch.length(0), 1);
        result.spans.push_back({start, length, best});
        position = start + length;
    }
    return result;
}

// Rules hold copies of their texts, so the parsed grammar may be dropped on return. If
// collectRules fails, the test is marked as failed but still gets the rules gathered so far.
std::vector<Rule> grammarRules() {
    Json grammar = readJson(grammarPath);
    std::vector<Rule> rules;
    collectRules(grammar["patterns"], grammar["repository"], rules);
    return rules;
}

// What a coloured span is to the parser; comments are skipped like blanks.
enum class Role { KEYWORD, NAME, VERSION_LINE, COMMENT, PUNCTUATION };

// Looks for the exact scope first and then for two prefixes. Any other scope throws, so a scope
// added to the grammar has to be given a role here before the tests can run.
Role roleOf(const std::string& scope) {
    static const std::map<std::string, Role> roles = {
        {"keyword.other.fsm", Role::KEYWORD},     {"variable.other.fsm", Role::NAME},
        {"meta.version.fsm", Role::VERSION_LINE}, {"comment.line.double-slash.fsm", Role::COMMENT},
        {"comment.block.fsm", Role::COMMENT},
    };
    auto found = roles.find(scope);
    if (found != roles.end())
        return found->second;
    // rfind from position 0 can only match at the start, which makes it a test for a prefix.
    if (scope.rfind("punctuation.", 0) == 0 || scope.rfind("keyword.operator.", 0) == 0)
        return Role::PUNCTUATION;
    throw std::runtime_error("a scope this test does not know: " + scope);
}

// The comparison respects case. The -1 for an unknown word goes into the token list as it is, so a
// word wrongly coloured as a keyword shows up as a difference from the scanner.
int keywordCode(const std::string& text) {
    for (const KeywordSpelling& keyword : keywordSpellings)
        if (text == keyword.text)
            return keyword.code;
    return -1;
}

// The tokens that the grammar's colouring stands for, and the characters it leaves uncoloured
// apart from blanks, which the scanner echoes.
Scanned tokensOf(const Colouring& colouring, const std::string& line) {
    Scanned result;
    std::size_t position = 0;
    // Moves position up to the given offset and collects what it passes over. If "a;b" has spans
    // at 0 and 2 only, the call for the second span collects ";" and leaves position at 2.
    auto leaveUncoloured = [&](std::size_t until) {
        for (; position < until; ++position)
            if (line[position] != ' ' && line[position] != '\t')
                result.echoed += line[position];
    };
    for (const Colouring::Span& span : colouring.spans) {
        leaveUncoloured(span.start);
        std::string text = line.substr(span.start, span.length);
        switch (roleOf(span.rule->scope)) {
        case Role::KEYWORD:
            result.tokens.push_back({keywordCode(text), ""});
            break;
        case Role::NAME:
            result.tokens.push_back({WORD, text});
            break;
        case Role::VERSION_LINE:
            // The grammar sees the line without its line feed, while the scanner's version token
            // includes it, so it is added here.
            result.tokens.push_back({VERSION_LINE, text + "\n"});
            break;
        case Role::COMMENT:
            break;
        case Role::PUNCTUATION:
            // Only the first character counts, so a punctuation span has to cover a single
            // character to agree with the scanner. The cast keeps the code from being negative.
            result.tokens.push_back({static_cast<unsigned char>(text[0]), ""});
            break;
        }
        position = span.start + span.length;
    }
    // Picks up what follows the last span, or the whole line when there are no spans.
    leaveUncoloured(line.size());
    return result;
}

// Every mix of upper and lower case of a word.
std::vector<std::string> caseMixes(const std::string& word) {
    std::vector<std::string> mixes;
    // Bit i of the counter decides the case of letter i: "on" gives "on", "On", "oN" and "ON" for
    // 0 to 3. The number doubles with each letter, so words must stay short, and well below the
    // width of unsigned.
    for (unsigned bits = 0; bits < (1u << word.size()); ++bits) {
        std::string mix = word;
        for (std::size_t i = 0; i < word.size(); ++i)
            mix[i] = static_cast<char>((bits >> i & 1) != 0 ? std::toupper(word[i])
                                                            : std::tolower(word[i]));
        mixes.push_back(mix);
    }
    return mixes;
}

// A set, because spellings that differ only in case produce the same mixes.
std::set<std::string> keywordWordsInEveryCase() {
    std::set<std::string> words;
    for (const KeywordSpelling& keyword : keywordSpellings)
        for (const std::string& mix : caseMixes(keyword.text))
            words.insert(mix);
    return words;
}

// Lines that put the scanner's rules to the test, built from the compiler's tables, and every
// line of every description in the tree.
std::vector<std::string> corpus() {
    std::vector<std::string> lines;
    for (const std::string& word : keywordWordsInEveryCase())
        lines.push_back(word);
    for (const KeywordSpelling& keyword : keywordSpellings) {
        std::string k = keyword.text;
        // Some of these end the keyword, such as "{", and others, such as "s" or "_x", make it
        // part of a longer name. The prefixes below do the same from the left.
        for (const char* after :
             {":", ";", "{", "}", "(", " x", "//c", "/*c*/x", ".h", "s", "2", "_x", ".", "-x"})
            lines.push_back(k + after);
        for (const char* before : {"x", "9", "_", ".", "(", ":", "-"})
            lines.push_back(before + k);
    }
    // Seven letters make 128 lines, which show in which mixes of case the scanner starts a version
    // line.
    for (const std::string& mix : caseMixes("version"))
        lines.push_back(mix + " 1.2");
    for (const char* version : versionKeywords) {
        // A std::string, so that the sums below join text instead of moving a pointer.
        std::string v = version;
        // A version keyword takes in the rest of its line, so these try it before text that looks
        // like a comment or a header, after another name, and joined to other characters on either
        // side.
        for (const std::string& line :
             {v, v + " 1.2, beta // not a comment", v + "ed text", v + "X Header { }",
              "x " + v + " y /* z */", "a" + v + " 1", "Header." + v, "9" + v + " 1"})
            lines.push_back(line);
    }
    for (const char* line : {"/* one */ two /* three */",
                             "/**/",
                             "/*a*/*/",
                             "/*/",
                             "/* a",
                             "*/",
                             "// Header x",
                             "a//b",
                             "x /* a */ Context /* b */ y",
                             "Header/*c*/x",
                             "/*/ Header */ x",
                             "/ * x",
                             "Locked : InService {",
                             "(Idle) : Base *",
                             "a-b;c",
                             "1abc _x 1.0",
                             "{ } ( ) : *",
                             "Initial{Idle}",
                             "Off switch On turnOn",
                             "FSMName Door.h",
                             "  (S) { e T { a b } }"})
        lines.push_back(line);
    for (const fs::path& folder :
         {fs::path(SOURCE_DIRECTORY) / "examples", fs::path(SOURCE_DIRECTORY) / "tests"}) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.path().extension() != ".fsm")
                continue;
            std::string text = readFile(entry.path().string());
            for (std::size_t start = 0; start < text.size();) {
                // find gives the largest possible value when no line feed is left, so min makes a
                // last line without one end at the end of the text.
                std::size_t end = std::min(text.find('\n', start), text.size());
                std::string line = text.substr(start, end - start);
                if (!line.empty() && line.back() == '\r') // an editor takes CR LF as a line end
                    line.pop_back();
                lines.push_back(line);
                // Steps over the line feed. A text that ends in one then stops the loop, with no
                // extra empty line added.
                start = end + 1;
            }
        }
    }
    return lines;
}

TEST(EditorFiles, AreValidJsonThatPointsAtTheGrammar) {
    Json grammar = readJson(grammarPath);
    EXPECT_EQ(grammar["scopeName"].text, "source.fsm");
    ASSERT_EQ(grammar["fileTypes"].items.size(), 1u);
    EXPECT_EQ(grammar["fileTypes"].items[0].text, "fsm");

    Json extension = readJson(editorsDirectory + "/vscode/package.json");
    // Ties the extension's version to the program's, so the two have to be raised together.
    EXPECT_EQ(extension["version"].text, FSM2CPP_VERSION);
    const Json& contributes = extension["contributes"];
    ASSERT_EQ(contributes["languages"].items.size(), 1u);
    ASSERT_EQ(contributes["grammars"].items.size(), 1u);
    const Json& language = contributes["languages"].items[0];
    const Json& grammarEntry = contributes["grammars"].items[0];
    EXPECT_EQ(language["extensions"].items.at(0).text, ".fsm");
    EXPECT_EQ(grammarEntry["language"].text, language["id"].text);
    EXPECT_EQ(grammarEntry["scopeName"].text, "source.fsm");
    // Normalising drops a leading "./", so either way of writing the path is accepted.
    EXPECT_EQ(fs::path(grammarEntry["path"].text).lexically_normal(), "fsm.tmLanguage.json");
    // The result is not needed: reading the file is the check, as bad JSON throws and fails the
    // test.
    readJson(editorsDirectory + "/vscode/" + language["configuration"].text);
}

TEST(EditorFiles, RejectTextThatIsNotStrictJson) {
    // Each text breaks one rule: a trailing comma, text after the value, a missing comma, a bare
    // key, a leading zero, a raw tab in a string, a repeated key, a comment and single quotes.
    for (const char* text : {"{\"a\": 1,}", "{\"a\": 1} x", "[1 2]", "{a: 1}", "{\"a\": 01}",
                             "\"tab\there\"", "{\"a\": 1, \"a\": 2}", "// c\n{}", "'a'"}) {
        std::string input = text;
        EXPECT_THROW(JsonReader(input).document(), std::runtime_error) << text;
    }
}

// The keyword rule on a whole word matches exactly the compiler's spellings, in no other case.
TEST(TextMateGrammar, KeywordRuleMatchesExactlyTheCompilersSpellings) {
    std::vector<Rule> rules = grammarRules();
    auto keywordRule = std::find_if(rules.begin(), rules.end(), [](const Rule& rule) {
        return rule.scope == "keyword.other.fsm";
    });
    ASSERT_NE(keywordRule, rules.end());
    // Checks both directions: every spelling of the compiler must match, and every other mix of
    // case must not.
    for (const std::string& word : keywordWordsInEveryCase())
        EXPECT_EQ(std::regex_match(word, keywordRule->pattern), keywordCode(word) != -1) << word;
}

TEST(TextMateGrammar, ColoursTheScannersTokensAndNothingElse) {
    std::vector<Rule> rules = grammarRules();
    std::vector<std::string> lines = corpus();
    // A floor on the number of lines, so that empty tables or a folder with no descriptions cannot
    // let the loop pass with little to compare.
    EXPECT_GT(lines.size(), 600u); // the keyword case mixes and the bundled descriptions
    for (const std::string& line : lines) {
        SCOPED_TRACE("line: " + line);
        Scanned scanned = scanLine(line);
        // The scanner is not consulted on this side, so agreement in the two checks below comes
        // from the grammar alone.
        Scanned coloured = tokensOf(colour(rules, line), line);
        EXPECT_EQ(coloured.tokens, scanned.tokens);
        EXPECT_EQ(coloured.echoed, scanned.echoed);
    }
}

TEST(TextMateGrammar, TakesKeywordsInsideLongerNamesAsNames) {
    std::vector<Rule> rules = grammarRules();
    for (const char* line : {"Header.h", "Headers", "FsmName2", "xContext", "Initial_state"}) {
        Colouring colouring = colour(rules, line);
        // One span over the whole text shows that the keyword at the front or back was not split
        // off as a match of its own.
        ASSERT_EQ(colouring.spans.size(), 1u) << line;
        EXPECT_EQ(colouring.spans[0].rule->scope, "variable.other.fsm") << line;
        EXPECT_EQ(colouring.spans[0].length, std::strlen(line)) << line;
    }
}

// One letter per character for what it is coloured as: Keyword, Name, Version line, Comment,
// Punctuation, or "." for nothing.
char classOf(Role role) {
    switch (role) {
    case Role::KEYWORD:
        return 'K';
    case Role::NAME:
        return 'N';
    case Role::VERSION_LINE:
        return 'V';
    case Role::COMMENT:
        return 'C';
    case Role::PUNCTUATION:
        return 'P';
    }
    // Not reached by any of the named roles. The switch has no default, which lets a compiler warn
    // when a new role is left out.
    return '?';
}

// One letter per byte, to line up with Vim's columns, which count bytes too. Blanks inside a
// comment get the comment's letter and blanks between spans stay ".". Where Context is a keyword,
// "x Context" gives "N.KKKKKKK".
std::string classesOf(const Colouring& colouring, const std::string& line) {
    std::string classes(line.size(), '.');
    for (const Colouring::Span& span : colouring.spans)
        classes.replace(span.start, span.length, span.length, classOf(roleOf(span.rule->scope)));
    return classes;
}

// Vim, started without any user setup, opens the lines as a *.fsm file, which the ftdetect file
// must make an FSM description, and writes the class of every character's syntax group.
const char* const vimDump = R"(let classes = {'fsmKeyword': 'K', 'fsmName': 'N',
  \ 'fsmVersionKeyword': 'V', 'fsmVersionText': 'V', 'fsmLineComment': 'C',
  \ 'fsmBlockComment': 'C', 'fsmBrace': 'P', 'fsmParen': 'P', 'fsmColon': 'P',
  \ 'fsmNoTransition': 'P', '': '.'}
let out = [&filetype]
for l in range(1, line('$'))
  let s = ''
  for c in range(1, col([l, '$']) - 1)
    let s .= get(classes, synIDattr(synID(l, c, 0), 'name'), '?')
  endfor
  call add(out, s)
endfor
call writefile(out, 'classes.txt')
qall!
)";

TEST(VimSyntax, ColoursEveryCharacterAsTheGrammarDoes) {
    std::string vim = programOnPath("vim");
    if (vim.empty())
        GTEST_SKIP() << "vim is not installed";
    TemporaryDirectory directory;
    std::vector<std::string> lines = corpus();
    std::string text;
    // The comparison loop below leaves out lines by the same test. The two must stay alike, or
    // each later line would be held against the wrong row of Vim's output.
    for (const std::string& line : lines)
        if (line.find('\0') == std::string::npos) // Vim holds a NUL as a line feed
            text += line + "\n";
    writeFile(directory.path() + "/corpus.fsm", text);
    writeFile(directory.path() + "/dump.vim", vimDump);

    RunOptions options;
    // The working directory is what makes the bare names corpus.fsm, dump.vim and classes.txt
    // resolve to the temporary folder.
    options.directory = directory.path();
    // Order matters: --cmd extends the runtime path before the -c commands run, and file type
    // detection and syntax are switched on before the file is opened, since opening it is what
    // triggers them. A Vim built without syntax support quits before it writes anything.
    options.arguments = {"-es",
                         "-N",
                         "-u",
                         "NONE",
                         "-i",
                         "NONE",
                         "-n",
                         "--cmd",
                         "set runtimepath^=" + editorsDirectory + "/vim",
                         "-c",
                         "filetype on",
                         "-c",
                         "syntax on",
                         "-c",
                         "edit corpus.fsm",
                         "-c",
                         "if !has('syntax') | qall! | endif",
                         "-c",
                         "source dump.vim"};
    RunResult result = runProgram(vim, "", options);
    ASSERT_EQ(result.exitStatus, 0) << result.standardOutput << result.standardError;
    // Vim ended normally but wrote no classes, which is the early exit for a build without syntax
    // support, so the test is skipped instead of failed.
    if (result.files.count("classes.txt") == 0)
        GTEST_SKIP() << vim << " has no syntax highlighting";
    std::string dump = result.files["classes.txt"];

    std::vector<Rule> rules = grammarRules();
    // The first row of the dump is the file type, and the rows after it correspond one to one with
    // the lines written.
    std::size_t start = dump.find('\n');
    ASSERT_EQ(dump.substr(0, start), "fsm") << "the file type of corpus.fsm";
    for (const std::string& line : lines) {
        if (line.find('\0') != std::string::npos)
            continue;
        // start is the line feed that ended the previous row. With "fsm\nKK.N\n" it is 3 and end
        // is 8, so the row is the 4 characters from offset 4.
        std::size_t end = dump.find('\n', start + 1);
        ASSERT_NE(end, std::string::npos) << "Vim wrote fewer lines than it read";
        EXPECT_EQ(dump.substr(start + 1, end - start - 1), classesOf(colour(rules, line), line))
            << "line: " << line;
        start = end;
    }
}

} // namespace
