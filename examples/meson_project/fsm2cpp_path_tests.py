#!/usr/bin/env python3
"""Writes the path tests of one machine for a Meson build: fsmsim --emit-test=gtest on a
description, into OUTPUT, replaced only when its content changed, so that an unchanged test
keeps its time and Ninja compiles nothing again.

    fsm2cpp_path_tests.py --fsmsim PROGRAM [--stub-context DIR] [--all-paths]
                          DESCRIPTION OUTPUT

--stub-context also writes the stand-in context into DIR (fsmsim rewrites it only when it
changes), and the tests then check the actions of every step and every FSMError; --all-paths
adds a test for every event a reachable state does not handle. On failure OUTPUT is removed and
fsmsim's messages go to the build's output.
"""

import argparse
import os
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--fsmsim", required=True)
    parser.add_argument("--stub-context")
    parser.add_argument("--all-paths", action="store_true")
    parser.add_argument("description")
    parser.add_argument("output")
    arguments = parser.parse_args()

    command = [arguments.fsmsim, "--no-warnings", "--emit-test=gtest"]
    if arguments.stub_context:
        command.append("--stub-context=" + arguments.stub_context)
    if arguments.all_paths:
        command.append("--paths=all")
    command += ["--", arguments.description]
    result = subprocess.run(command, stdout=subprocess.PIPE)
    if result.returncode != 0:
        try:
            os.remove(arguments.output)
        except FileNotFoundError:
            pass
        return 1
    try:
        with open(arguments.output, "rb") as old:
            if old.read() == result.stdout:
                return 0
    except FileNotFoundError:
        pass
    temporary = arguments.output + ".new"
    with open(temporary, "wb") as new:
        new.write(result.stdout)
    os.replace(temporary, arguments.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
