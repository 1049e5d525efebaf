#!/bin/sh
# fsm_cc_library (bazel/defs.bzl) as a Bazel project uses it, with Debian's bazel (4.2.3) and
# nothing fetched: a scratch workspace names this repository "fsm2cpp" with local_repository,
# and platforms and rules_java where Debian's bazel-platforms and bazel-rules-java install them;
# its rules_cc re-exports Bazel's native C++ rules (Debian's rules_cc needs a newer Bazel). It
# builds the door example of this repository (examples/door/BUILD.bazel, with fsm2cpp and
# fsmcheck built by Bazel) and a lamp of its own with the programs that CMake built, named as
# files, and runs both against their expected traces. Then a description with an error stops the
# build with fsmcheck's diagnostic and no fsm2cpp run, and a wrong machine name fails with what
# fsm2cpp wrote instead.
# Usage: bazel_test.sh SOURCE_DIRECTORY CMAKE_BINARY_DIRECTORY VERSION WORK_DIRECTORY
set -eu

source_directory=$1
binaries=$2
version=$3
work=$4

skip() {
    if [ -n "${CI:-}" ]; then
        echo "$1 (scripts/install-test-tools.sh installs it)"
        exit 1
    fi
    echo "SKIPPED: $1 (scripts/install-test-tools.sh installs it)"
    exit 0
}

command -v bazel >/dev/null 2>&1 || skip "bazel is not installed (Debian package bazel-bootstrap)"
platforms=/usr/share/bazel/tools/platforms
rules_java=/usr/share/bazel/rules/java
[ -f "$platforms/WORKSPACE" ] || skip "Debian's bazel-platforms is not installed"
[ -f "$rules_java/WORKSPACE" ] || skip "Debian's bazel-rules-java is not installed"

fail() {
    echo "FAILED: $*"
    exit 1
}

rm -rf "$work"
mkdir -p "$work/rules_cc/cc" "$work/project/lamp"
root=$work/output
project=$work/project

# The C++ rules under the names that rules_cc gives them, for the BUILD files that load them
# from there, Bazel's own tools among them.
echo 'workspace(name = "rules_cc")' >"$work/rules_cc/WORKSPACE"
: >"$work/rules_cc/BUILD"
: >"$work/rules_cc/cc/BUILD"
cat >"$work/rules_cc/cc/defs.bzl" <<'EOF'
cc_binary = native.cc_binary
cc_import = native.cc_import
cc_library = native.cc_library
cc_proto_library = native.cc_proto_library
cc_test = native.cc_test
cc_toolchain = native.cc_toolchain
cc_toolchain_suite = native.cc_toolchain_suite
fdo_prefetch_hints = native.fdo_prefetch_hints
fdo_profile = native.fdo_profile
objc_import = native.objc_import
objc_library = native.objc_library
EOF

cat >"$project/WORKSPACE" <<EOF
local_repository(name = "platforms", path = "$platforms")
local_repository(name = "rules_java", path = "$rules_java")
local_repository(name = "rules_cc", path = "$work/rules_cc")
local_repository(name = "fsm2cpp", path = "$source_directory")
new_local_repository(
    name = "installed_fsm2cpp",
    path = "$binaries",
    build_file_content = 'exports_files(["fsm2cpp", "fsmcheck"])',
)
EOF
: >"$project/BUILD.bazel"
cp "$source_directory/examples/lamp/lamp.fsm" "$source_directory/examples/lamp/lamp_base.h" \
    "$source_directory/examples/lamp/main.cpp" "$project/lamp/"
cat >"$project/lamp/BUILD.bazel" <<'EOF'
load("@rules_cc//cc:defs.bzl", "cc_binary", "cc_library")
load("@fsm2cpp//bazel:defs.bzl", "fsm_cc_library")

cc_library(name = "lamp_base", hdrs = ["lamp_base.h"], includes = ["."])

fsm_cc_library(
    name = "lamp_machine",
    src = "lamp.fsm",
    machine = "Lamp",
    check_options = ["--werror"],
    deps = [":lamp_base"],
    fsm2cpp = "@installed_fsm2cpp//:fsm2cpp",
    fsmcheck = "@installed_fsm2cpp//:fsmcheck",
)

cc_binary(name = "lamp", srcs = ["main.cpp"], deps = [":lamp_machine"])
EOF

# The server of this output root goes away after the test, and nothing reaches the network.
run_bazel() {
    (cd "$project" && bazel --output_user_root="$root" --max_idle_secs=30 "$@")
}
trap 'run_bazel shutdown >/dev/null 2>&1 || true' EXIT
build_options="--color=no --curses=no --repository_cache= --spawn_strategy=processwrapper-sandbox"

# shellcheck disable=SC2086
run_bazel build $build_options @fsm2cpp//examples/door @fsm2cpp//:fsmcheck //lamp >"$work/output.txt" 2>&1 ||
    fail "bazel build failed:
$(cat "$work/output.txt")"
bin=$(run_bazel info bazel-bin 2>/dev/null)
"$bin/external/fsm2cpp/examples/door/door" >"$work/door.txt" || fail "door exited with $?"
cmp -s "$work/door.txt" "$source_directory/examples/door/expected.txt" ||
    fail "door printed $(cat "$work/door.txt")"
"$bin/lamp/lamp" >"$work/lamp.txt" || fail "lamp exited with $?"
cmp -s "$work/lamp.txt" "$source_directory/examples/lamp/expected.txt" ||
    fail "lamp printed $(cat "$work/lamp.txt")"

# The fsmcheck that Bazel built is this release's.
"$bin/external/fsm2cpp/fsmcheck" --version | head -n 1 >"$work/version.txt"
[ "$(cat "$work/version.txt")" = "fsmcheck (fsm2cpp) $version" ] ||
    fail "Bazel's fsmcheck says '$(cat "$work/version.txt")', not release $version (BUILD.bazel)"

# An error: fsmcheck stops the build with its diagnostic in GCC's form, before fsm2cpp runs.
mkdir -p "$project/bad"
printf 'FSMName Bad\nContext B\nHeader b.h\n{\n  A {\n    e Nowhere { }\n  }\n}\n' \
    >"$project/bad/bad.fsm"
cat >"$project/bad/BUILD.bazel" <<'EOF'
load("@fsm2cpp//bazel:defs.bzl", "fsm_cc_library")

fsm_cc_library(name = "bad_machine", src = "bad.fsm", machine = "Bad")

fsm_cc_library(name = "misnamed_machine", src = "//lamp:lamp.fsm", machine = "Light",
               check = False)
EOF
echo 'exports_files(["lamp.fsm"])' >>"$project/lamp/BUILD.bazel"
# shellcheck disable=SC2086
if run_bazel build $build_options //bad:bad_machine >"$work/output.txt" 2>&1; then
    fail "a description with an error built"
fi
for text in "bad/bad.fsm:6:7: error:" "fsmcheck found errors; fsm2cpp did not run"; do
    grep -qF "$text" "$work/output.txt" || fail "the failed build lacks '$text':
$(cat "$work/output.txt")"
done

# A machine name that is not the description's FSMName fails, naming what fsm2cpp wrote.
# shellcheck disable=SC2086
if run_bazel build $build_options //bad:misnamed_machine >"$work/output.txt" 2>&1; then
    fail "a wrong machine name built"
fi
grep -qF "not the machine of light.h and light.cpp: fsm2cpp wrote lamp.cpp lamp.h instead" \
    "$work/output.txt" || fail "the misnamed build does not say what fsm2cpp wrote:
$(cat "$work/output.txt")"

echo "bazel: door and lamp built by fsm_cc_library and run; an error and a wrong name stop the build"
