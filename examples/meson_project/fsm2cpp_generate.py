#!/usr/bin/env python3
"""Generates one machine for a Meson build: runs fsmcheck, unless told not to, and then fsm2cpp
on a description, and puts the header and the implementation file that fsm2cpp writes where the
build wants them.

    fsm2cpp_generate.py --fsm2cpp PROGRAM [--fsmcheck PROGRAM [--check-option OPTION]...]
                        DESCRIPTION HEADER SOURCE

fsmcheck's diagnostics go to the build's output in GCC's form; an error stops the build before
fsm2cpp runs, a warning does not. fsm2cpp reads standard input and writes into its working
directory, so it runs in a scratch folder beside HEADER; its two files then replace HEADER and
SOURCE, each only when its content changed, so that an unchanged file keeps its time and Ninja
compiles nothing that includes it. On any failure HEADER and SOURCE are removed, so that no output
of an earlier description is left to compile.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile


def remove_outputs(paths):
    for path in paths:
        try:
            os.remove(path)
        except FileNotFoundError:
            pass


def fail(message, outputs):
    remove_outputs(outputs)
    print(message, file=sys.stderr)
    sys.exit(1)


def check(fsmcheck, options, description, outputs):
    status = subprocess.run([fsmcheck, *options, "--", description]).returncode
    if status == 1:
        fail("fsmcheck found errors; fsm2cpp did not run", outputs)
    if status != 0:
        fail(f"fsmcheck could not check the description (status {status})", outputs)


def same_content(first, second):
    if not os.path.exists(second) or os.path.getsize(first) != os.path.getsize(second):
        return False
    with open(first, "rb") as one, open(second, "rb") as other:
        return one.read() == other.read()


def generate(fsm2cpp, description, outputs):
    header, source = outputs
    scratch = tempfile.mkdtemp(prefix=".fsm2cpp-", dir=os.path.dirname(os.path.abspath(header)))
    try:
        with open(description, "rb") as text:
            run = subprocess.run([fsm2cpp], stdin=text, cwd=scratch, capture_output=True)
        # fsm2cpp's diagnostics and echoed characters, each line after the description's name.
        shown = (run.stdout + run.stderr).decode("utf-8", "replace").rstrip("\n")
        for line in shown.split("\n") if shown else []:
            print(f"{description}: {line}", file=sys.stderr)
        if run.returncode != 0:
            fail(f"fsm2cpp failed on {description}", outputs)
        written = sorted(os.listdir(scratch))
        wanted = [os.path.basename(path) for path in outputs]
        if sorted(wanted) != written:
            fail(f"{description}: fsm2cpp wrote {' and '.join(written)} instead of "
                 f"{' and '.join(wanted)}: name the outputs after the description's FSMName, "
                 "its first letter lowered", outputs)
        for path in outputs:
            fresh = os.path.join(scratch, os.path.basename(path))
            if not same_content(fresh, path):
                os.replace(fresh, path)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description="Generate one machine with fsm2cpp.")
    parser.add_argument("--fsm2cpp", required=True)
    parser.add_argument("--fsmcheck")
    parser.add_argument("--check-option", action="append", default=[])
    parser.add_argument("description")
    parser.add_argument("header")
    parser.add_argument("source")
    arguments = parser.parse_args()
    outputs = [arguments.header, arguments.source]
    # Meson names the input relative to the build folder; diagnostics name it in full, as the
    # CMake function's do.
    description = os.path.abspath(arguments.description)
    if arguments.fsmcheck:
        check(arguments.fsmcheck, arguments.check_option, description, outputs)
    elif arguments.check_option:
        parser.error("--check-option without --fsmcheck")
    generate(arguments.fsm2cpp, description, outputs)


if __name__ == "__main__":
    main()
