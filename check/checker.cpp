#include "check/checker.h"

#include "language/parser.h"
#include "model/checks.h"

#include <algorithm>

namespace {

// The front end's diagnostics as findings. A first version: fsmcheck's own checks and texts
// come on top of it.
class Collector : public DiagnosticSink {
  public:
    explicit Collector(CheckResult& result) : result_(result) {}

    void report(const Diagnostic& diagnostic) override {
        if (diagnostic.kind == DiagnosticKind::EchoedCharacter)
            return;
        if (diagnostic.kind == DiagnosticKind::ReadFailed) {
            result_.readErrorNumber = diagnostic.errorNumber;
            return;
        }
        Finding finding;
        finding.place = diagnostic.place;
        finding.code = "E000";
        finding.message = "error";
        result_.findings.push_back(finding);
    }

  private:
    CheckResult& result_;
};

} // namespace

CheckResult checkDescription(RawRead read, const CheckOptions&) {
    CheckResult result;
    Collector collector(result);
    TextModeInput input(std::move(read));
    Scanner scanner(input, collector);
    StateModel model;
    ModelBuilder builder(model, collector);
    Parser parser(scanner, builder, collector);
    if (parser.parseDescription()) {
        reportUndeclaredStates(model, collector);
        parser.parseEndOfInput();
    }
    std::stable_sort(result.findings.begin(), result.findings.end(),
                     [](const Finding& a, const Finding& b) {
                         return std::make_pair(a.place.line, a.place.firstColumn) <
                                std::make_pair(b.place.line, b.place.firstColumn);
                     });
    return result;
}
