// The formatter's fuzz harness: reads one input on standard input and aborts when formatting it
// breaks a guarantee (fuzz/fsmfmt_oracle.h): output that changes when formatted again, a lost
// comment or stray character, or a change in what fsm2cpp makes of the text. Prints what broke
// first, to standard error.
#include "fsmfmt_oracle.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main() {
    std::string raw;
    char block[65536];
    ssize_t count;
    while ((count = read(0, block, sizeof block)) > 0)
        raw.append(block, static_cast<std::size_t>(count));
    fsm2cpp::OracleVerdict verdict = fsm2cpp::checkFormatting(raw);
    if (!verdict.broken.empty()) {
        std::fprintf(stderr, "fsmfmt_fuzz: %s\n", verdict.broken.c_str());
        std::abort();
    }
    return 0;
}
