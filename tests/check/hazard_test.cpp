// fsmcheck's verdict against the compiler's. Each case is a description with a hazard put in;
// fsm2cpp runs on it in an empty directory, every file that its Header items name is created
// there (unless fsm2cpp wrote it), the first of them holding a context class that declares each
// action and FSMError, the others empty, and g++ -std=c++17 -fsyntax-only compiles the
// implementation file. fsmcheck must report an error exactly when fsm2cpp or g++ fails; on a
// version text with a quote clang++ must agree with g++, and a name that g++ predefines as a
// macro in its GNU dialects must build as C++17, fail in g++'s default dialect and be warned of.
#include "codegen/generated_names.h"
#include "language/parser.h"
#include "model/declarations.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <random>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace fsm2cpp;

namespace {

// A machine with a super state, two sub states and a top state; every {KEY} can be replaced.
const char* const machineTemplate = "{HEADER_ITEMS}"
                                    "{\n"
                                    "    ({P}) {\n"
                                    "        {E1} {S1} {A1}\n"
                                    "    }\n"
                                    "    {S1} : {P} {\n"
                                    "        {E2} {S2} {A2}\n"
                                    "        {E3} {S3} { }\n"
                                    "{IN_S1}"
                                    "    }\n"
                                    "    {S2} : {P} {E4} {S1} { {A1} {A3} }\n"
                                    "    {S3} {\n"
                                    "        {E5} {S1} {}\n"
                                    "    }\n"
                                    "{MORE_STATES}"
                                    "}\n";

const std::map<std::string, std::string> defaults = {
    {"F", "Door"},
    {"C", "DoorControl"},
    {"H", "doorControl.h"},
    {"I", "{S1}"},
    {"V", "Version 1.0"},
    {"P", "Powered"},
    {"S1", "Closed"},
    {"S2", "Opened"},
    {"S3", "Locked"},
    {"E1", "powerFail"},
    {"E2", "open"},
    {"E3", "lock"},
    {"E4", "close"},
    {"E5", "unlock"},
    {"A1", "stopMotor"},
    {"A2", "startMotor"},
    {"A3", "ringBell"},
    {"IN_S1", ""},
    {"MORE_STATES", ""},
    {"EXTRA_HEADER", ""},
    {"HEADER_ITEMS", "FSMName {F}\nContext {C}\nHeader {H}\nInitial {I}\n{V}\n{EXTRA_HEADER}"},
};

struct HazardCase {
    std::string kind;
    std::map<std::string, std::string> values;
    std::string text; // the description, once rendered
};

std::string render(std::map<std::string, std::string> values) {
    for (const auto& [key, value] : defaults)
        values.emplace(key, value);
    std::string text = machineTemplate;
    // Values may name other keys ({F}{S1}State); a few rounds resolve them.
    for (int round = 0; round < 4; ++round)
        for (const auto& [key, value] : values) {
            std::string marker = "{" + key + "}";
            for (std::size_t at = text.find(marker); at != std::string::npos;
                 at = text.find(marker, at + value.size()))
                text.replace(at, marker.size(), value);
        }
    return text;
}

// The header items and actions, from the front end, to set up the compiler's directory.
class Ignore : public DiagnosticSink {
  public:
    void report(const Diagnostic&) override {}
};

struct Setting {
    std::vector<std::string> headers; // in input order
    std::vector<std::string> actions;
    std::string context;
};

Setting settingOf(const std::string& text) {
    Ignore ignore;
    TextModeInput input(readText(text));
    Scanner scanner(input, ignore);
    StateModel model;
    ModelBuilder builder(model, ignore);
    Parser parser(scanner, builder, ignore);
    parser.parseDescription();
    Setting setting;
    setting.context = model.contextName;
    for (const HeaderItem& item : model.headerItems)
        if (item.kind == HeaderItem::HEADER)
            setting.headers.push_back(item.text);
    for (const NameEntry* action = model.actionNames.first(); action; action = action->next)
        setting.actions.emplace_back(action->name());
    return setting;
}

extern "C" char** environ;

struct Ran {
    int status = -1;    // the exit status, or -1 when the program did not exit
    std::string output; // standard output and standard error
};

// Runs a program in a directory with a file as its standard input. posix_spawn starts the child
// without running code of this process in it, so the cases can run in threads, also under the
// sanitizers, whose allocators a child forked from a threaded process may find locked.
Ran spawn(const std::string& program, std::vector<std::string> arguments,
          const std::string& directory, const std::string& input, const std::string& scratch) {
    std::string inputPath = scratch + "/input";
    std::string outputPath = scratch + "/output";
    writeFile(inputPath, input);
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inputPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t child = -1;
    int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Ran ran;
    if (failed != 0) {
        ran.output = program + ": cannot start it";
        return ran;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ran.output = readFile(outputPath);
    return ran;
}

bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

struct Verdicts {
    bool compilerFails = false;
    bool checkerFails = false;
    // For the kinds that ask for them: clang++'s verdict, and g++'s in its default dialect.
    bool clangFails = false;
    bool gnuDialectFails = false;
    std::string compilerOutput;
    std::string checkerOutput;
};

// A version text with a double quote, which may end the generated string and add code: clang++
// must agree with g++ on those. (On an escape out of range, which g++ only warns of, clang++
// fails.)
bool quoteInVersion(const HazardCase& hazard) {
    auto version = hazard.values.find("V");
    return hazard.kind == "version text" && version != hazard.values.end() &&
           version->second.find('"') != std::string::npos;
}

Verdicts judge(const HazardCase& hazard) {
    TemporaryDirectory scratch;
    std::string directory = scratch.path() + "/run";
    mkdir(directory.c_str(), 0755);
    Verdicts verdicts;
    Ran checked =
        spawn(FSMCHECK_BINARY, {"--color=never", "-"}, directory, hazard.text, scratch.path());
    verdicts.checkerFails = checked.status != 0;
    verdicts.checkerOutput = checked.output;
    if (checked.status != 0 && checked.status != 1)
        verdicts.checkerOutput += "\n(fsmcheck exit status " + std::to_string(checked.status) + ")";

    Ran generated = spawn(fsm2cppPath(), {}, directory, hazard.text, scratch.path());
    if (generated.status != 0) {
        verdicts.compilerFails = true;
        verdicts.compilerOutput = "fsm2cpp: " + generated.output;
        return verdicts;
    }
    std::string implementation;
    for (const auto& [name, contents] : readFiles(directory))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".cpp") == 0)
            implementation = name;
    Setting setting = settingOf(hazard.text);
    bool contextWritten = false;
    for (const std::string& header : setting.headers) {
        std::string path = directory + "/" + header;
        if (exists(path))
            continue; // fsm2cpp wrote it, or an earlier item named it
        std::string contents;
        if (!contextWritten) {
            contents = "class " + setting.context + " {\npublic:\n";
            for (const std::string& action : setting.actions)
                contents += "    void " + action + "();\n";
            contents += "    void FSMError(const char*, const char*);\n};\n";
            contextWritten = true;
        }
        std::ofstream(path) << contents;
    }
    Ran compiled = spawn(GXX_BINARY, {"-std=c++17", "-fsyntax-only", implementation}, directory, "",
                         scratch.path());
    verdicts.compilerFails = compiled.status != 0;
    verdicts.compilerOutput = compiled.output;
    if (quoteInVersion(hazard) && !std::string(CLANGXX_BINARY).empty())
        verdicts.clangFails = spawn(CLANGXX_BINARY, {"-std=c++17", "-fsyntax-only", implementation},
                                    directory, "", scratch.path())
                                  .status != 0;
    if (hazard.kind == "GNU macro")
        verdicts.gnuDialectFails =
            spawn(GXX_BINARY, {"-fsyntax-only", implementation}, directory, "", scratch.path())
                .status != 0;
    return verdicts;
}

// Picks from a list with a fixed generator, the same on every standard library.
class Picker {
  public:
    explicit Picker(std::uint32_t seed) : engine_(seed) {}
    template <typename T> const T& pick(const std::vector<T>& from) {
        return from[engine_() % from.size()];
    }
    std::uint32_t below(std::uint32_t bound) { return engine_() % bound; }

  private:
    std::mt19937 engine_;
};

const std::vector<std::string> nameRoles = {"F",  "C",  "E1", "E2", "E4",
                                            "A1", "A2", "S1", "S3", "P"};

// Names that could land badly in the generated code, some of them composed from the others,
// and every name that the generated code uses.
std::vector<std::string> withGeneratedNames(std::vector<std::string> names) {
    for (const GeneratedName& entry : generatedNames)
        if (entry.kind != NameKind::AFFIX &&
            std::find(names.begin(), names.end(), entry.name) == names.end())
            names.emplace_back(entry.name);
    return names;
}

const std::vector<std::string> trickyNames = withGeneratedNames({
    "int",          "class",     "delete",     "and",         "not",          "xor_eq",
    "this",         "operator",  "template",   "register",    "export",       "asm",
    "final",        "override",  "typeof",     "concept",     "requires",     "main",
    "std",          "size_t",    "ptrdiff_t",  "max_align_t", "nullptr_t",    "NULL",
    "offsetof",     "StateName", "SetState",   "GetState",    "instance",     "instance_",
    "itsState",     "FSMError",  "{F}",        "{F}State",    "{F}{S1}State", "{F}{P}State",
    "{F}{S3}State", "{C}",       "Action{A1}", "Action{A3}",  "{A2}",         "{E5}",
    "{S2}",         "a.b",       "door.h",     "a__b",        "_versID",      "Set",
    "Get",          "its",
});

// Events and actions of the random machines, with names that land badly in some shapes only.
const std::vector<std::string> machineEvents = {"e0",        "e1",       "e2",       "e3",
                                                "instance_", "instance", "MS0State", "MS1State",
                                                "StateName", "a0",       "Ctx",      "MS2State"};
const std::vector<std::string> machineActions = {
    "a0", "a1", "a1", "MS0State", "instance", "GetState", "e0", "StateName", "Ctx2"};

std::string randomMachine(Picker& picker) {
    int count = 2 + static_cast<int>(picker.below(5));
    std::vector<bool> isSuper;
    for (int i = 0; i < count; ++i)
        isSuper.push_back(picker.below(4) == 0);
    auto name = [](int i) { return "S" + std::to_string(i); };
    auto body = [&] {
        std::string text = "{";
        for (std::uint32_t t = picker.below(3); t > 0; --t) {
            std::uint32_t target = picker.below(static_cast<std::uint32_t>(count) * 8 + 1) / 8;
            text += " " + picker.pick(machineEvents) + " " +
                    (target == static_cast<std::uint32_t>(count) ? std::string("Elsewhere")
                                                                 : name(static_cast<int>(target))) +
                    (picker.below(2) == 0 ? " " + picker.pick(machineActions) : " {}");
        }
        return text + " }\n";
    };
    std::string text = "FSMName M\nContext Ctx\nHeader ctx.h\n";
    if (picker.below(3) != 0)
        text += "Initial " +
                name(static_cast<int>(picker.below(static_cast<std::uint32_t>(count)))) + "\n";
    text += "{\n";
    std::vector<int> declaredSupers;
    for (int i = 0; i < count; ++i) {
        std::string head = isSuper[i] ? "(" + name(i) + ")" : name(i);
        if (!declaredSupers.empty() && picker.below(2) == 0)
            head += " : " + name(declaredSupers[picker.below(
                                static_cast<std::uint32_t>(declaredSupers.size()))]);
        text += "  " + head + " " + body();
        if (isSuper[i])
            declaredSupers.push_back(i);
    }
    for (std::uint32_t reopened = picker.below(4) / 2; reopened > 0; --reopened) {
        int i = static_cast<int>(picker.below(static_cast<std::uint32_t>(count)));
        text += "  " + (isSuper[i] ? "(" + name(i) + ")" : name(i)) + " " + body();
    }
    return text + "}\n";
}

std::vector<HazardCase> hazardCases() {
    std::vector<HazardCase> cases;
    auto add = [&](const std::string& kind, std::map<std::string, std::string> values) {
        cases.push_back({kind, std::move(values), ""});
    };

    add("accepted as it is", {});
    add("accepted as it is", {{"I", "{S3}"}, {"V", ""}});

    // What fsm2cpp rejects.
    add("fsm2cpp rejects", {{"IN_S1", "        {E1} }\n"}});
    add("fsm2cpp rejects", {{"S3", "Context"}});
    add("fsm2cpp rejects", {{"MORE_STATES", "extra\n"}});
    add("fsm2cpp rejects", {{"HEADER_ITEMS", "FSMName {F}\nContext {C}\nHeader {H}\n{\n"}});
    add("accepted as it is", {{"MORE_STATES", "    {S3} : {P} *\n"}}); // reopens {S3}
    add("fsm2cpp rejects", {{"MORE_STATES", "    ({S3}) *\n"}});
    add("fsm2cpp rejects", {{"MORE_STATES", "    X : Later *\n    (Later) *\n"}});
    add("fsm2cpp rejects", {{"MORE_STATES", "    {S3} {E1} {P} {A1}\n"}});
    add("fsm2cpp rejects", {{"I", "Nowhere"}});
    add("fsm2cpp rejects", {{"IN_S1", "        go Nowhere {}\n"}});
    add("fsm2cpp rejects", {{"MORE_STATES", "// " + std::string(16400, 'x') + "\n"}});
    add("fsm2cpp rejects", {{"IN_S1", "        Version 2 {S1} {}\n"}});
    add("fsm2cpp rejects", {{"MORE_STATES", "}\n"}});

    // Items the generated code needs.
    add("missing item", {{"HEADER_ITEMS", "Context {C}\nHeader {H}\n"}});
    add("missing item", {{"HEADER_ITEMS", "FSMName {F}\nHeader {H}\n"}});
    add("missing item", {{"HEADER_ITEMS", "FSMName {F}\nContext {C}\n"}});
    add("missing item", {{"H", "door.h"}});
    add("missing item", {{"H", "door.cpp"}});
    add("missing item", {{"EXTRA_HEADER", "Header door.h\n"}});
    add("missing item", {{"EXTRA_HEADER", "Header door.cpp\n"}});
    add("missing item", {{"EXTRA_HEADER", "Header other.h\n"}});
    add("missing item", {{"H", "door.h"}, {"EXTRA_HEADER", "Header real.h\n"}});
    add("missing item", {{"F", "Gate"}, {"H", "door.h"}});
    add("missing item", {{"H", std::string(256, 'h')}});
    add("missing item", {{"H", std::string(255, 'h')}});

    // Two transitions of one state on one event, also across a reopened block.
    add("duplicate transition", {{"IN_S1", "        {E2} {S3} {}\n"}});
    add("duplicate transition", {{"MORE_STATES", "    {S1} {E3} {S2} {}\n"}});
    add("duplicate transition", {{"MORE_STATES", "    {S1} : {P} {E1} {S2} {}\n"}});
    add("duplicate transition", {{"MORE_STATES", "    {S3} {E2} {S3} {}\n"}});

    // A next state or Initial naming a super state.
    add("super state as target", {{"I", "{P}"}});
    add("super state as target",
        {{"IN_S1", "        go Later {}\n"}, {"MORE_STATES", "    (Later) *\n"}});
    add("super state as target", {{"I", "Later"}, {"MORE_STATES", "    (Later) : {P} *\n"}});
    add("super state as target", {{"MORE_STATES", "    (Later) : {P} *\n    Sub : Later *\n"}});

    // No concrete state to start in.
    add("no starting state", {{"HEADER_ITEMS", "FSMName {F}\nContext {C}\nHeader {H}\n"},
                              {"MORE_STATES", ""},
                              {"S1", "X1"}});
    {
        HazardCase empty{"no starting state", {}, "FSMName Door\nContext C\nHeader c.h\n{\n}\n"};
        cases.push_back(empty);
        cases.push_back(
            {"no starting state", {}, "FSMName Door\nContext C\nHeader c.h\n{\n (A) *\n}\n"});
        cases.push_back({"no starting state",
                         {},
                         "FSMName Door\nContext C\nHeader c.h\n{\n (A) *\n B : A *\n}\n"});
    }

    // The version text between the quotes of the generated string.
    for (const char* text :
         {"1.0\\", "1.0\\\\", "\\x", "\\xg", "\\x41", "\\x100", "\\777", "\\8", "\\q", "a\"b",
          "a\" \"b", "a\"\"b", "a\"x", "\\u12", "\\u0041", "\\u00e9", "\\U0001F600", "\\ud800",
          "1.0\r2", "tab\there", "\\\"quoted\\\"", "\\?", "\\0", "a\" /* c */ \"b",
          "\xc3\xa9t\xc3\xa9", "\x01 control", "\\U00110000", "\\U80000000", "\\u0001", "a\" u8\"b",
          "a\" R\"x(b)x", "a\" R\"x(b)x\" \"c", "a\" R\"(b", "a\" // c", "a\" L\"b", "\xff\xfe",
          // Suffixes, prefixes, raw delimiters and a ';' in the text.
          "1\"u8\"x", "1\"R\"(x)", "1\"_x", "1\"$", "1\" R\"$(x)$", "1\" R\"@(x)@",
          "1\" R\"ab(x)ab", "1\" R\"x(a)x\"y", "1\" R\"x(a)x\" \"y", "1\" u8R\"(x)", "1\" LR\"(x)",
          "1\" u\"x", "1\"/**/\"x", "1\" /* a", "1\";//", "1\" ; /* c */ // d", "1\";", "1\" ;",
          "1\" \"", "1\" \"\"",
          // Code of its own after the quote: what builds, and what cannot build whatever the
          // code means.
          "1\";;//", "1\", y[] = \"2", "1\"; int k;//", "1\"; char z[] = \"x", "1\", *p = 0;//",
          "1\", y = 3;//", "1\"; namespace {}//", "1\"; struct S { int a; };//",
          "1\"; int f() { return 1; }//", "1\"; extern \"C\" int g();//",
          "1\"; static_assert(1, \"x\");//", "1\"; const char* s = R\"(a)\";//",
          "1\"; char c = 'x';//", "1\"; [[maybe_unused]] int u;//", "1\"; int k = 1.5e+3;//",
          "1\"; int k; /* c */ //", "1\"; int k//", "1\"; return;//", "1\"; int k = (1;//",
          "1\"; int k; /* x", "1\"; #x//", "1\"; @//", "1\"; 2;//", "1\"; \"\"//", "1\"; }//",
          "1\"; int k;\"", "1\"; char c = 'x;//", "1\"; const char* s = R\"(a", "1\"; int k; if",
          "1\"; int k \\ ;//", "1\"; int k = ];//"})
        add("version text", {{"V", std::string("Version ") + text}});

    // The machine's file name at the limit.
    for (std::size_t length : {250, 251, 252, 300})
        add("file name length", {{"F", "D" + std::string(length - 1, 'o')}});

    // Every tricky name in every role.
    for (const std::string& role : nameRoles)
        for (const std::string& name : trickyNames)
            if (name.find("{" + role + "}") == std::string::npos)
                add(role == "F" || role == "C" ? "name in " + role
                    : role[0] == 'E'           ? "name of an event"
                    : role[0] == 'A'           ? "name of an action"
                                               : "name of a state",
                    {{role, name}});

    // A state's class, the machine's name and the state's joined with "State", named like a
    // name that the generated code uses: each split of each such name, in each place of a state.
    for (const GeneratedName& entry : generatedNames) {
        std::string name(entry.name);
        std::size_t suffix = generated::stateSuffix.size();
        if (name.size() <= suffix + 1 ||
            name.compare(name.size() - suffix, suffix, generated::stateSuffix) != 0)
            continue;
        std::string stem = name.substr(0, name.size() - suffix);
        for (std::size_t split = 1; split < stem.size(); ++split)
            for (const char* state : {"S1", "S2", "S3", "P"})
                add("composed class name",
                    {{"F", stem.substr(0, split)}, {state, stem.substr(split)}});
    }
    // A state's class named like the base state class's member for an action: ActionXState for
    // the action XState, which breaks the classes whose transitions call that action.
    for (const char* fsm : {"Action", "A"})
        for (const char* state : {"S1", "S2", "S3", "P"})
            for (const char* action : {"A1", "A2", "A3"})
                add("composed class name", {{"F", fsm},
                                            {state, std::string(fsm) == "A" ? "ctionX" : "X"},
                                            {action, "XState"}});

    // Every word that C++17 reserves, and words that only later standards or GNU C++ reserve,
    // as an event's name: the compiler tells which break the generated code.
    for (const char* word : {"alignas",      "alignof",
                             "and",          "and_eq",
                             "asm",          "auto",
                             "bitand",       "bitor",
                             "bool",         "break",
                             "case",         "catch",
                             "char",         "char16_t",
                             "char32_t",     "class",
                             "compl",        "const",
                             "constexpr",    "const_cast",
                             "continue",     "decltype",
                             "default",      "delete",
                             "do",           "double",
                             "dynamic_cast", "else",
                             "enum",         "explicit",
                             "export",       "extern",
                             "false",        "float",
                             "for",          "friend",
                             "goto",         "if",
                             "inline",       "int",
                             "long",         "mutable",
                             "namespace",    "new",
                             "noexcept",     "not",
                             "not_eq",       "nullptr",
                             "operator",     "or",
                             "or_eq",        "private",
                             "protected",    "public",
                             "register",     "reinterpret_cast",
                             "return",       "short",
                             "signed",       "sizeof",
                             "static",       "static_assert",
                             "static_cast",  "struct",
                             "switch",       "template",
                             "this",         "thread_local",
                             "throw",        "true",
                             "try",          "typedef",
                             "typeid",       "typename",
                             "union",        "unsigned",
                             "using",        "virtual",
                             "void",         "volatile",
                             "wchar_t",      "while",
                             "xor",          "xor_eq",
                             "char8_t",      "concept",
                             "consteval",    "constinit",
                             "co_await",     "co_return",
                             "co_yield",     "requires",
                             "import",       "module",
                             "typeof",       "restrict",
                             "reflexpr",     "atomic_commit",
                             "synchronized", "transaction_safe"})
        add("reserved word as an event", {{"E2", word}});

    // The machine's name as a member of the concrete states' classes: it clashes only where
    // such a class has a member of a transition, whose parameter names the machine's class.
    for (const char* name : {"instance", "instance_"}) {
        std::string items = "FSMName " + std::string(name) + "\nContext C\nHeader c.h\n{\n";
        cases.push_back(
            {"machine named like a member",
             {},
             items + "  (P) { off Idle {} on Busy {} }\n  Idle : P *\n  Busy : P *\n}\n"});
        cases.push_back(
            {"machine named like a member",
             {},
             items + "  (P) { off Idle {} }\n  Idle : P { on Busy {} }\n  Busy : P *\n}\n"});
        cases.push_back({"machine named like a member",
                         {},
                         items + "  (P) { on Busy {} }\n  Idle : P *\n  Busy : P *\n  Busy { off "
                                 "Idle {} }\n}\n"});
        cases.push_back({"machine named like a member", {}, items + "  Idle *\n}\n"});
    }

    // The macros of g++'s GNU dialects: a warning, and the code builds as C++17 and fails in
    // g++'s default dialect.
    for (const char* role : {"F", "C", "E2", "A1"})
        for (const char* name : {"unix", "linux"})
            add("GNU macro", {{role, name}});

    // A transition without its "{ }" and a misspelt super state, and the descriptions that
    // their fixes leave.
    add("fsm2cpp rejects", {{"IN_S1", "        taken {S1}\n        repair {S1} thank\n"}});
    add("fsm2cpp rejects", {{"MORE_STATES", "    Extra : Powerd *\n"}});
    add("fixed by fsmcheck", {{"IN_S1", "        taken {S1} {}\n        repair {S1} thank\n"}});
    add("fixed by fsmcheck", {{"MORE_STATES", "    Extra : Powered *\n"}});

    // Warnings only: each must leave the verdict as it is.
    add("warning", {{"IN_S1", "        ; - \n"}});
    add("warning", {{"IN_S1", "        /* {E1} {S1} {A1}\n"}});
    add("warning", {{"EXTRA_HEADER", "FSMName {F}\nContext {C}\n"}});
    add("warning", {{"MORE_STATES", "    Lonely *\n"}});
    add("warning", {{"A3", "{E5}"}});
    add("warning", {{"E5", "un__lock"}});
    add("warning", {{"EXTRA_HEADER", "// fsmcheck: disable=stray-characters\n"}});
    add("warning", {{"A3", "GetState"}});
    add("warning", {{"E5", "concept"}});
    add("warning", {{"A2", "typeof"}});

    // Up to three tricky names at once, drawn from a fixed seed.
    Picker picker(20261220);
    for (int i = 0; i < 300; ++i) {
        std::map<std::string, std::string> values;
        for (int k = 0; k < 3; ++k) {
            const std::string& role = picker.pick(nameRoles);
            const std::string& name = picker.pick(trickyNames);
            if (name.find("{" + role + "}") == std::string::npos && values.count(role) == 0)
                values[role] = name;
        }
        add("several names at once", values);
    }

    // The descriptions the repository holds, as written.
    for (const char* folder : {"/tests/programs/fsm2cpp/golden", "/tests/dotgen", "/examples/door",
                               "/examples/lamp", "/examples/player"})
        for (const auto& [name, contents] : readFiles(SOURCE_DIRECTORY + std::string(folder)))
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".fsm") == 0)
                cases.push_back({"description in the repository", {}, contents});

    // Machines of random shape: super states, sub states, reopened blocks, targets declared
    // before or after, events repeated, Initial or none.
    Picker shapes(1214);
    for (int i = 0; i < 200; ++i)
        cases.push_back({"machine of random shape", {}, randomMachine(shapes)});

    for (HazardCase& hazard : cases)
        if (hazard.text.empty())
            hazard.text = render(hazard.values);
    return cases;
}

TEST(Hazards, FsmcheckReportsAnErrorExactlyWhenFsm2cppOrTheCompilerFails) {
    std::vector<HazardCase> cases = hazardCases();
    std::vector<Verdicts> verdicts(cases.size());
    std::atomic<std::size_t> next{0};
    unsigned workers = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back([&] {
            for (std::size_t i = next++; i < cases.size(); i = next++)
                verdicts[i] = judge(cases[i]);
        });
    for (std::thread& thread : threads)
        thread.join();

    struct Counts {
        int cases = 0, failing = 0, agreeing = 0;
    };
    std::map<std::string, Counts> byKind;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Verdicts& v = verdicts[i];
        Counts& counts = byKind[cases[i].kind];
        ++counts.cases;
        counts.failing += v.compilerFails;
        // The machine without hazards, and with warnings only, must compile: else every
        // verdict would agree for a reason of its own.
        if (cases[i].kind == "accepted as it is" || cases[i].kind == "warning" ||
            cases[i].kind == "GNU macro" || cases[i].kind == "fixed by fsmcheck") {
            EXPECT_FALSE(v.compilerFails) << cases[i].text << v.compilerOutput;
        }
        if (cases[i].kind == "GNU macro") {
            EXPECT_TRUE(v.gnuDialectFails) << cases[i].text;
            EXPECT_NE(v.checkerOutput.find("[portability-keyword]"), std::string::npos)
                << cases[i].text << v.checkerOutput;
        }
        if (quoteInVersion(cases[i]) && !std::string(CLANGXX_BINARY).empty()) {
            EXPECT_EQ(v.clangFails, v.compilerFails) << "clang++ and g++ differ on\n"
                                                     << cases[i].text;
        }
        if (v.compilerFails == v.checkerFails) {
            ++counts.agreeing;
            continue;
        }
        ADD_FAILURE() << "case " << i << " (" << cases[i].kind << "): the compiler "
                      << (v.compilerFails ? "fails" : "succeeds") << ", fsmcheck "
                      << (v.checkerFails ? "reports an error" : "reports none") << "\n"
                      << cases[i].text << "--- compiler:\n"
                      << v.compilerOutput.substr(0, 1500) << "--- fsmcheck:\n"
                      << v.checkerOutput.substr(0, 1500);
    }
    for (const auto& [kind, counts] : byKind)
        std::printf("%-30s %3d cases, %3d of them failing to build, %3d agreeing\n", kind.c_str(),
                    counts.cases, counts.failing, counts.agreeing);
}

} // namespace
