"""fsm_cc_library: a C++ library made from an FSM description by fsmcheck and fsm2cpp.

    load("@fsm2cpp//bazel:defs.bzl", "fsm_cc_library")

    cc_library(name = "door_control", hdrs = ["door_control.h"])  # the description's Header

    fsm_cc_library(
        name = "door_machine",
        src = "door.fsm",
        machine = "Door",          # the description's FSMName: door.h and door.cpp
        deps = [":door_control"],
    )

    cc_binary(name = "door", srcs = ["main.cpp"], deps = [":door_machine"])  # #include "door.h"
"""

load("@rules_cc//cc:defs.bzl", "cc_library")

def _base_name(machine):
    # fsm2cpp names the files after the machine, its first letter lowered when it is A to Z.
    first = machine[:1]
    if first >= "A" and first <= "Z":
        first = first.lower()
    return first + machine[1:]

# Runs fsmcheck, when given, then fsm2cpp in a scratch folder (it writes into its working
# folder), and moves the two files it wrote to the declared outputs. fsmcheck's diagnostics show
# in GCC's form; an error stops the action before fsm2cpp runs. A description that names another
# machine fails with the names of the files fsm2cpp wrote.
_GENERATE = """#!/bin/sh
set -eu
src=$1 header=$2 source=$3 base=$4 fsm2cpp=$PWD/$5 fsmcheck=$6
shift 6
if [ -n "$fsmcheck" ]; then
    status=0
    "$fsmcheck" "$@" -- "$src" || status=$?
    if [ "$status" = 1 ]; then
        echo "fsmcheck found errors; fsm2cpp did not run" >&2
        exit 1
    elif [ "$status" != 0 ]; then
        echo "fsmcheck could not check $src (status $status)" >&2
        exit 1
    fi
fi
scratch=$(dirname "$header")/$base.fsm2cpp-run
rm -rf "$scratch"
mkdir -p "$scratch"
status=0
(cd "$scratch" && "$fsm2cpp" <"$OLDPWD/$src") >&2 || status=$?
if [ "$status" != 0 ]; then
    echo "fsm2cpp failed on $src" >&2
    exit 1
fi
if [ ! -f "$scratch/$base.h" ] || [ ! -f "$scratch/$base.cpp" ]; then
    echo "$src: not the machine of $base.h and $base.cpp: fsm2cpp wrote $(ls "$scratch" | tr '\\n' ' ')instead; give fsm_cc_library the description's FSMName as machine" >&2
    exit 1
fi
mv "$scratch/$base.h" "$header"
mv "$scratch/$base.cpp" "$source"
rm -rf "$scratch"
"""

def _fsm2cpp_generate_impl(ctx):
    base = _base_name(ctx.attr.machine)
    arguments = ctx.actions.args()
    arguments.add(ctx.file.src)
    arguments.add(ctx.outputs.header)
    arguments.add(ctx.outputs.source)
    arguments.add(base)
    arguments.add(ctx.executable.fsm2cpp)
    tools = [ctx.executable.fsm2cpp]
    if ctx.attr.check:
        arguments.add(ctx.executable.fsmcheck)
        tools.append(ctx.executable.fsmcheck)
        arguments.add_all(ctx.attr.check_options)
    else:
        if ctx.attr.check_options:
            fail("check_options with check = False")
        arguments.add("")
    script = ctx.actions.declare_file(ctx.label.name + ".sh")
    ctx.actions.write(script, _GENERATE, is_executable = True)
    ctx.actions.run(
        executable = script,
        arguments = [arguments],
        inputs = [ctx.file.src],
        tools = tools,
        outputs = [ctx.outputs.header, ctx.outputs.source],
        mnemonic = "Fsm2cpp",
        progress_message = "fsm2cpp: generating %s.h and %s.cpp from %s" % (
            base,
            base,
            ctx.file.src.short_path,
        ),
    )

fsm2cpp_generate = rule(
    implementation = _fsm2cpp_generate_impl,
    doc = "Runs fsmcheck and fsm2cpp on one description; the outputs are its two files.",
    attrs = {
        "src": attr.label(allow_single_file = [".fsm"], mandatory = True),
        "machine": attr.string(mandatory = True),
        "header": attr.output(mandatory = True),
        "source": attr.output(mandatory = True),
        "check": attr.bool(default = True),
        "check_options": attr.string_list(),
        "fsm2cpp": attr.label(
            default = Label("//:fsm2cpp"),
            executable = True,
            allow_files = True,
            cfg = "exec",
        ),
        "fsmcheck": attr.label(
            default = Label("//:fsmcheck"),
            executable = True,
            allow_files = True,
            cfg = "exec",
        ),
    },
)

def fsm_cc_library(
        name,
        src,
        machine,
        deps = [],
        check = True,
        check_options = [],
        fsm2cpp = None,
        fsmcheck = None,
        **kwargs):
    """A cc_library of the machine that the description src describes.

    Args:
      name: the library's name.
      src: the .fsm description.
      machine: the description's FSMName, from which the file names follow (Door: door.h and
        door.cpp), which the build needs before the files exist.
      deps: what the generated code includes: the libraries of the headers that the description
        names with Header, the context class's among them.
      check: run fsmcheck first (the default); its errors stop the build.
      check_options: options for fsmcheck, such as "--werror" or "--disable=CODE".
      fsm2cpp: the fsm2cpp program, by default built by Bazel from this repository; a label of
        an installed program (a file) works too, as does one for fsmcheck.
      fsmcheck: the fsmcheck program.
      **kwargs: passed to the cc_library (visibility, tags, ...).
    """
    plain = machine.replace("_", "a").replace(".", "a")
    if not machine[:1].isalpha() or not plain.isalnum():
        fail("fsm_cc_library: '%s' is not a machine name" % machine)
    base = _base_name(machine)
    folder = name + "_fsm2cpp"
    tools = {}
    if fsm2cpp:
        tools["fsm2cpp"] = fsm2cpp
    if fsmcheck:
        tools["fsmcheck"] = fsmcheck
    fsm2cpp_generate(
        name = name + "_generate",
        src = src,
        machine = machine,
        header = folder + "/" + base + ".h",
        source = folder + "/" + base + ".cpp",
        check = check,
        check_options = check_options,
        visibility = ["//visibility:private"],
        **tools
    )
    cc_library(
        name = name,
        srcs = [folder + "/" + base + ".cpp"],
        hdrs = [folder + "/" + base + ".h"],
        strip_include_prefix = folder,
        # The generated file's one warning by its fixed format: _versID is never used.
        copts = ["-Wno-unused-variable"],
        deps = deps,
        **kwargs
    )
