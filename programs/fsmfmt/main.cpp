// fsmfmt: lays FSM descriptions out in the one canonical style. Reads each FILE, or standard
// input when there is none or FILE is -, and writes the formatted text to standard output; with
// --check it names the files that would change (with --diff, shows how), and with -i it writes
// each changed file in place. The exit status is 2 after a usage error, a file that could not
// be read or written, or a description that does not parse; otherwise 1 when --check found a
// file to change; otherwise 0.
#include "check/render.h"
#include "format/format.h"
#include "format/unified_diff.h"
#include "programs/common/command_line.h"
#include "programs/common/process.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fsm2cpp {

namespace {

constexpr const char* usageText =
    "Usage: fsmfmt [--check] [--diff] [-i | --in-place] [FILE]...\n"
    "Lay FSM descriptions out in fsm2cpp's one canonical style. With no FILE, or when FILE is\n"
    "-, read standard input; the formatted text goes to standard output.\n"
    "\n"
    "  --check            write nothing; name each file that formatting would change\n"
    "  --diff             show the changes as a unified diff instead of the formatted text\n"
    "                     (with --check, instead of the names)\n"
    "  -i, --in-place     rewrite each FILE that formatting changes\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "A description that does not parse is not formatted: fsmcheck's message for it goes to\n"
    "standard error and the file stays as it is.\n"
    "Exit status: 0 all went well, 1 --check found files to change, 2 a usage error, a file\n"
    "that could not be read or written, or a description that does not parse.\n";

struct Settings {
    bool check = false;
    bool diff = false;
    bool inPlace = false;
    std::vector<std::string> files;
};

[[noreturn]] void usageError(const std::string& problem) {
    exitWithUsageError("fsmfmt", problem);
}

const std::vector<OptionRule> options = {
    {"check"},
    {"diff"},
    {"in-place", OptionValue::NONE, "-i"},
};

Settings readArguments(int argc, char** argv) {
    CommandLine line = readCommandLine(argc, argv, options);
    if (line.help)
        exitWithText("fsmfmt", usageText, 2);
    if (line.version)
        exitWithText("fsmfmt", versionText("fsmfmt"), 2);
    if (!line.problem.empty())
        usageError(line.problem);
    Settings settings;
    settings.check = line.has("check");
    settings.diff = line.has("diff");
    settings.inPlace = line.has("in-place");
    settings.files = line.operands;
    if (settings.inPlace && (settings.check || settings.diff))
        usageError("-i cannot be combined with --check or --diff");
    if (settings.files.empty())
        settings.files.emplace_back("-");
    if (settings.inPlace)
        for (const std::string& file : settings.files)
            if (file == "-")
                usageError("-i needs files to rewrite, not standard input");
    return settings;
}

void reportFailure(const std::string& name, int errorNumber) {
    std::fprintf(stderr, "fsmfmt: %s: %s\n", name.c_str(), std::strerror(errorNumber));
}

// The whole content of a descriptor; false with errno set when a read failed.
bool readAll(int descriptor, std::string& into) {
    char block[65536];
    for (;;) {
        ssize_t count = read(descriptor, block, sizeof block);
        if (count == 0)
            return true;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        into.append(block, static_cast<std::size_t>(count));
    }
}

bool writeAll(int descriptor, std::string_view text) {
    while (!text.empty()) {
        ssize_t count = write(descriptor, text.data(), text.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

// Replaces the file at path by one that holds text, with the same permissions, in one rename:
// a reader sees the old content or the new, never a part. A symbolic link is followed, so that
// the file it names is rewritten and the link stays. Returns why it could not, or "".
std::string replaceFile(const std::string& path, std::string_view text) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr)
        return std::strerror(errno);
    std::string target = resolved;
    struct stat status;
    // A file the user may not write stays as it is, as it would for a write in place: the
    // rename needs only the folder's permission.
    if (stat(target.c_str(), &status) != 0 ||
        faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return std::strerror(errno);
    std::size_t slash = target.rfind('/');
    std::string temporary =
        target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".fsmfmt-XXXXXX";
    int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return std::string("cannot create a temporary file beside it: ") + std::strerror(errno);
    // The owner is kept where the process may set it; elsewhere the file becomes its own.
    if (fchown(descriptor, status.st_uid, status.st_gid) != 0) {
    }
    bool written = fchmod(descriptor, status.st_mode & 07777) == 0 && writeAll(descriptor, text) &&
                   fsync(descriptor) == 0;
    int errorNumber = written ? 0 : errno;
    if (close(descriptor) != 0 && written) {
        written = false;
        errorNumber = errno;
    }
    if (written && rename(temporary.c_str(), target.c_str()) != 0) {
        written = false;
        errorNumber = errno;
    }
    if (written)
        return {};
    unlink(temporary.c_str());
    return std::strerror(errorNumber);
}

// Whether the file is a regular one, which alone -i may replace: a rename over a named pipe or
// a device would put a file in its place. Says why not when it is not.
bool isRegularFile(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        reportFailure(path, errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        std::fprintf(stderr, "fsmfmt: %s: not a regular file\n", path.c_str());
        return false;
    }
    return true;
}

class Run {
  public:
    explicit Run(const Settings& settings) : settings_(settings) {}

    // Formats one file; last: no file follows, and the process ends after it.
    void formatFile(const std::string& file, bool last) {
        bool isStandardInput = file == "-";
        std::string shownName = isStandardInput ? "<stdin>" : file;
        if (settings_.inPlace && !isRegularFile(file)) {
            failed_ = true;
            return;
        }
        std::string raw;
        int descriptor = isStandardInput ? 0 : open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0 || !readAll(descriptor, raw)) {
            reportFailure(shownName, errno);
            failed_ = true;
            if (descriptor > 0)
                close(descriptor);
            return;
        }
        if (!isStandardInput)
            close(descriptor);

        auto analysis = std::make_unique<Analysis>(analyze(raw));
        // The last analysis is left to the end of the process, which takes back its memory at
        // once: taking apart a large model piece by piece costs a tenth of fsm2cpp's time.
        if (last)
            keptToTheEnd_ = std::move(analysis);
        const Analysis& analysed = last ? *keptToTheEnd_ : *analysis;
        FormatOutcome outcome = formatText(analysed, raw);
        if (!outcome.formatted) {
            std::string message = notFormattedMessage(analysed, shownName);
            std::fwrite(message.data(), 1, message.size(), stderr);
            failed_ = true;
            return;
        }
        bool changed = outcome.text != raw;
        if (settings_.diff) {
            out_ += unifiedDiff(raw, outcome.text, shownName, shownName);
        } else if (settings_.check) {
            if (changed)
                out_ += shownName + "\n";
        } else if (settings_.inPlace) {
            std::string failure = changed ? replaceFile(file, outcome.text) : std::string();
            if (!failure.empty()) {
                std::fprintf(stderr, "fsmfmt: %s: %s\n", shownName.c_str(), failure.c_str());
                failed_ = true;
            }
        } else {
            out_ += outcome.text;
        }
        differs_ = differs_ || changed;
        flushOutput();
    }

    int finish() {
        flushOutput();
        if (outputFailed_) {
            std::fprintf(stderr, "fsmfmt: standard output: %s\n", std::strerror(outputError_));
            return 2;
        }
        if (failed_)
            return 2;
        return settings_.check && differs_ ? 1 : 0;
    }

  private:
    void flushOutput() {
        if (!outputFailed_ && !writeAll(1, out_)) {
            outputFailed_ = true;
            outputError_ = errno;
        }
        out_.clear();
    }

    const Settings& settings_;
    std::unique_ptr<Analysis> keptToTheEnd_;
    std::string out_;
    bool failed_ = false;
    bool differs_ = false;
    bool outputFailed_ = false;
    int outputError_ = 0;
};

} // namespace

} // namespace fsm2cpp

using namespace fsm2cpp;

int main(int argc, char** argv) {
    ensureStandardStreamsOfFilter();
    installOutOfMemoryHandler();
    // A file-size limit shows as a failed write of a file rewritten in place; SIGPIPE keeps its
    // default, so that a reader that goes away ends fsmfmt quietly, as any filter in a pipe.
    std::signal(SIGXFSZ, SIG_IGN);
    Settings settings = readArguments(argc, argv);
    Run run(settings);
    for (std::size_t k = 0; k < settings.files.size(); ++k)
        run.formatFile(settings.files[k], k + 1 == settings.files.size());
    exitProgram(run.finish());
}
