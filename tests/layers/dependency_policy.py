#!/usr/bin/env python3
"""Holds the code to layers.policy, against the build as the compiler and CMake see it.

  dependency_policy.py check SOURCE_DIRECTORY WORK_DIRECTORY
  dependency_policy.py selftest SOURCE_DIRECTORY WORK_DIRECTORY

check configures the source tree in WORK_DIRECTORY/build, with CMake's file API and a compile
database, and fails on:
  - a target that links, or depends on, a target of a folder that its folder may not use;
  - a file that includes, as the preprocessor resolves the include, a file of a folder that its
    folder may not use, however the include is spelt (<dir/x.h>, "dir/../other/y.h", "../x.h");
  - a file of a folder that the policy does not name (a new folder is placed before it is used);
  - a circle among components (a header with its implementation file), inside a folder too: an
    internal header that includes its folder's public header, whose implementation includes the
    internal one, runs back up.
selftest copies the tree, adds one forbidden use of each form to a copy and checks that check
fails on it, naming it; then checks the tree itself.
"""

import json
import os
import re
import shlex
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

# Folders whose code may use every layer.
FREE_FOLDERS = {"tests", "fuzz", "examples", "bench"}
CODE_SUFFIXES = (".h", ".cpp")


def read_policy(source):
    """The folders that each folder may use directly, from layers.policy."""
    allowed = {}
    with open(os.path.join(source, "layers.policy"), encoding="utf-8") as policy:
        for number, line in enumerate(policy, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            folder, colon, uses = line.partition(":")
            if not colon or not folder.strip():
                raise SystemExit(f"layers.policy:{number}: expected 'folder: folders it uses'")
            allowed[folder.strip()] = set(uses.split())
    NESTED_FOLDERS.update(folder for folder in allowed if "/" in folder)
    for folder, uses in allowed.items():
        for used in uses - allowed.keys():
            raise SystemExit(f"layers.policy: {folder} uses {used}, which has no line of its own")
    return allowed


def closure(allowed):
    """Each folder with everything it may use, directly or through the folders it uses."""
    reachable = {}

    def visit(folder, path):
        if folder in reachable:
            return reachable[folder]
        if folder in path:
            raise SystemExit("layers.policy: a circle: " + " -> ".join(path + [folder]))
        found = set()
        for used in allowed[folder]:
            found |= {used} | visit(used, path + [folder])
        reachable[folder] = found
        return found

    for folder in allowed:
        visit(folder, [])
    return reachable


class Policy:
    def __init__(self, source):
        self.direct = read_policy(source)
        self.reachable = closure(self.direct)

    def is_layer(self, folder):
        return folder in self.direct or folder in FREE_FOLDERS

    def allows(self, user, used):
        if user == used or user in FREE_FOLDERS:
            return True
        return used in self.reachable.get(user, set())


# Folders below the top that the policy names as layers of their own, as programs/fsmcheck.
NESTED_FOLDERS = set()


def folder_of(source, path):
    """The folder of a file of the source tree: its top folder, or the folder below it that the
    policy names; None for a file outside the tree or in a build folder."""
    relative = os.path.relpath(os.path.realpath(path), os.path.realpath(source))
    if relative.startswith("..") or os.sep not in relative:
        return None
    parts = relative.split(os.sep)
    # A build folder inside the tree holds generated files (the version header), no layer.
    if parts[0].startswith("build"):
        return None
    for depth in range(len(parts) - 1, 1, -1):
        nested = "/".join(parts[:depth])
        if nested in NESTED_FOLDERS:
            return nested
    return parts[0]


def configure(source, build):
    query = os.path.join(build, ".cmake", "api", "v1", "query", "codemodel-v2")
    os.makedirs(os.path.dirname(query), exist_ok=True)
    open(query, "w").close()
    result = subprocess.run(
        ["cmake", "-S", source, "-B", build, "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"],
        capture_output=True, text=True)
    if result.returncode != 0:
        raise SystemExit("configuring failed:\n" + result.stdout + result.stderr)


def link_problems(source, build, policy):
    """Each target's links against the policy: the targets' folders from CMake's file API, the
    links from its graph."""
    reply = os.path.join(build, ".cmake", "api", "v1", "reply")
    index = max(name for name in os.listdir(reply) if name.startswith("index-"))
    with open(os.path.join(reply, index)) as file:
        codemodel_file = json.load(file)["reply"]["codemodel-v2"]["jsonFile"]
    with open(os.path.join(reply, codemodel_file)) as file:
        codemodel = json.load(file)
    targets = {}
    for configuration in codemodel["configurations"][:1]:
        for entry in configuration["targets"]:
            with open(os.path.join(reply, entry["jsonFile"])) as file:
                targets[entry["id"]] = json.load(file)

    def target_folder(target):
        # Where its sources are; a target without sources of the tree, where it is defined.
        folders = {folder_of(source, os.path.join(source, s["path"]))
                   for s in target.get("sources", []) if not s.get("isGenerated")}
        folders.discard(None)
        if len(folders) == 1:
            return folders.pop()
        defined = target["paths"]["source"]
        return folder_of(source, os.path.join(source, defined, "CMakeLists.txt")) \
            if defined != "." else None

    folders = {target["name"]: target_folder(target) for target in targets.values()}
    # The links as the project declares them, one edge each, from CMake's own graph.
    graph = os.path.join(build, "links.dot")
    subprocess.run(["cmake", f"--graphviz={graph}", "."], cwd=build, capture_output=True,
                   check=True)
    problems = []
    with open(graph) as file:
        for line in file:
            match = re.search(r"// (\S+) -> (\S+)$", line)
            if not match:
                continue
            user_target, used_target = match.groups()
            user, used = folders.get(user_target), folders.get(used_target)
            if user is None or used is None or policy.allows(user, used):
                continue
            problems.append(f"link: {user_target} ({user}/) uses {used_target} ({used}/), "
                            f"which layers.policy does not allow {user}/")
    return problems


def compile_commands(build):
    with open(os.path.join(build, "compile_commands.json")) as file:
        return json.load(file)


def preprocessing_command(entry):
    """The entry's compile command, made to preprocess alone and show its include directives."""
    words = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    command = []
    skip = False
    for word in words:
        if skip:
            skip = False
            continue
        if word in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if word in ("-c", "-MD", "-MMD") or word == entry["file"]:
            continue
        command.append(word)
    return command + ["-w", "-E", "-dI", "-o", "-"]


LINE_MARKER = re.compile(r'^# \d+ "((?:[^"\\]|\\.)*)"((?: \d)*)$')


_resolved = {}


def resolve_alone(command, directive, includer, directory):
    """Where the preprocessor finds one include directive of the includer: for a file that an
    earlier include of the includer had already brought in, which the preprocessor skips."""
    key = (tuple(command), directive, os.path.dirname(includer), directory)
    if key not in _resolved:
        _resolved[key] = _resolve_alone(command, directive, includer, directory)
    return _resolved[key]


def _resolve_alone(command, directive, includer, directory):
    unit = "#include " + directive + "\n"
    quoted = ["-iquote", os.path.dirname(includer)]
    result = subprocess.run(command + quoted + ["-x", "c++", "-"], input=unit, cwd=directory,
                            capture_output=True, text=True)
    in_unit = False  # past what the compiler includes before the unit's own text
    for line in result.stdout.splitlines():
        match = LINE_MARKER.match(line)
        if not match:
            continue
        if line.startswith('# 1 "<stdin>"'):
            in_unit = True
        elif in_unit and match.group(2).split()[:1] == ["1"]:
            return os.path.realpath(os.path.join(directory, match.group(1)))
    return None


def direct_includes(command, path, directory):
    """The files that the file includes itself, as the preprocessor resolves each directive,
    however it is spelt."""
    language = ["-x", "c++"] if path.endswith(".h") else []
    result = subprocess.run(command + language + [path], cwd=directory, capture_output=True,
                            text=True)
    if result.returncode != 0:
        return None, result.stderr
    main = os.path.realpath(path)
    current, pending, included = None, None, []

    def skipped():
        # The directive brought in nothing: the file was there already.
        included.append(resolve_alone(command, pending, main, directory))

    for line in result.stdout.splitlines():
        match = LINE_MARKER.match(line)
        if match:
            file = os.path.realpath(os.path.join(directory, match.group(1)))
            entered = match.group(2).split()[:1] == ["1"]
            if pending is not None and entered:
                included.append(file)
                pending = None
            elif pending is not None and file != main:
                skipped()
                pending = None
            current = file
            continue
        if pending is not None and line.strip():
            skipped()
            pending = None
        if line.startswith("#include") and current == main:
            pending = line[len("#include"):].strip()
    if pending is not None:
        skipped()
    return [i for i in included if i], ""


def code_files(source, policy, only):
    if only:
        return [os.path.realpath(os.path.join(source, path)) for path in only]
    files = []
    for folder in sorted(os.listdir(source)):
        top = os.path.join(source, folder)
        if not os.path.isdir(top) or folder.startswith(".") or folder.startswith("build"):
            continue
        for root, directories, names in os.walk(top):
            directories[:] = [d for d in directories if d != "node_modules"]
            files += [os.path.realpath(os.path.join(root, name)) for name in names
                      if name.endswith(CODE_SUFFIXES)]
    return sorted(files)


def include_graph(source, build, policy, only):
    """Every file's direct includes within the tree, and the files that failed to preprocess."""
    commands = {os.path.realpath(e["file"]): e for e in compile_commands(build)}
    by_folder = {}
    for path, entry in commands.items():
        by_folder.setdefault(folder_of(source, path), entry)
    fallback = next(iter(commands.values()))

    def work(path):
        entry = commands.get(path) or by_folder.get(folder_of(source, path), fallback)
        return path, direct_includes(preprocessing_command(entry), path, entry["directory"])

    # The free folders' own includes need no judging.
    files = [f for f in code_files(source, policy, only)
             if folder_of(source, f) not in FREE_FOLDERS]
    graph, failures = {}, []
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for path, (included, errors) in pool.map(work, files):
            if included is None:
                # A header that only compiles inside its includer's context is judged there.
                if path in commands:
                    failures.append(f"{os.path.relpath(path, source)}: does not preprocess:\n"
                                    + errors)
                continue
            graph[path] = [i for i in included if folder_of(source, i) is not None]
    return graph, failures


def include_problems(source, policy, graph):
    problems = []
    relative = lambda path: os.path.relpath(path, os.path.realpath(source))
    for path, included in sorted(graph.items()):
        user = folder_of(source, path)
        if not policy.is_layer(user):
            problems.append(f"{relative(path)}: {user}/ is not a folder of layers.policy")
            continue
        for other in included:
            used = folder_of(source, other)
            if not policy.is_layer(used):
                problems.append(f"include: {relative(path)} includes {relative(other)}: "
                                f"{used}/ is not a folder of layers.policy")
            elif not policy.allows(user, used):
                problems.append(f"include: {relative(path)} ({user}/) includes "
                                f"{relative(other)} ({used}/), which layers.policy does not "
                                f"allow {user}/")
    return problems


def component_of(path):
    """A header and its implementation file are one component: x.h with x.cpp."""
    return os.path.splitext(path)[0]


def circle_problems(source, graph):
    """Circles among components, each named once by its members. A header that includes the
    header of a component whose implementation includes it back runs up inside its folder:
    internal headers stand below the public header of their folder, never above it."""
    relative = lambda path: os.path.relpath(path, os.path.realpath(source))
    edges = {}
    for path, included in graph.items():
        for other in included:
            if component_of(other) != component_of(path):
                edges.setdefault(component_of(path), set()).add(component_of(other))
    # Tarjan's strongly connected components.
    index, low, on_stack, stack, circles = {}, {}, set(), [], []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for other in sorted(edges.get(node, ())):
            if other not in index:
                visit(other)
                low[node] = min(low[node], low[other])
            elif other in on_stack:
                low[node] = min(low[node], index[other])
        if low[node] == index[node]:
            members = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                members.append(member)
                if member == node:
                    break
            if len(members) > 1:
                circles.append(sorted(members))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    problems = []
    for members in circles:
        inside = set(members)
        uses = [f"{relative(path)} includes {relative(other)}"
                for path, included in sorted(graph.items()) if component_of(path) in inside
                for other in included
                if component_of(other) in inside and component_of(other) != component_of(path)]
        problems.append("circle: " + ", ".join(relative(m) for m in members) + " (" +
                        "; ".join(uses) + ")")
    return problems


def check(source, work, only=()):
    source = os.path.realpath(source)
    policy = Policy(source)
    build = os.path.join(work, "build")
    configure(source, build)
    problems = link_problems(source, build, policy)
    graph, failures = include_graph(source, build, policy, only)
    problems += failures + include_problems(source, policy, graph)
    if not only:
        problems += circle_problems(source, graph)
    return problems, len(graph)


def copy_tree(source, target):
    listed = subprocess.run(["git", "-C", source, "ls-files", "-co", "--exclude-standard"],
                            capture_output=True, text=True)
    if listed.returncode != 0:
        raise SystemExit("selftest: the source tree is not a git checkout")
    for path in listed.stdout.splitlines():
        origin = os.path.join(source, path)
        if not os.path.isfile(origin):
            continue
        destination = os.path.join(target, path)
        os.makedirs(os.path.dirname(destination), exist_ok=True)
        shutil.copy2(origin, destination)


# Each forbidden use: the file changed, the text appended to it, and what check must say.
FORBIDDEN_USES = [
    ("source/line_table.cpp", '#include <server/server.h>\n',
     "source/line_table.cpp (source/) includes server/server.h"),
    ("language/scanner.cpp", '#include "source/../server/document.h"\n',
     "language/scanner.cpp (language/) includes server/document.h"),
    ("model/model.cpp", '#include "../check/checker.h"\n',
     "model/model.cpp (model/) includes check/checker.h"),
    ("codegen/generator.h", '#include "sim/simulator.h"\n',
     "codegen/generator.h (codegen/) includes sim/simulator.h"),
    ("language/CMakeLists.txt", "target_link_libraries(fsm2cpp_language PRIVATE fsm2cpp_check)\n",
     "link: fsm2cpp_language (language/) uses fsm2cpp_check (check/)"),
]


def selftest(source, work):
    failed = False
    for number, (path, addition, expected) in enumerate(FORBIDDEN_USES):
        copy = os.path.join(work, f"copy{number}")
        shutil.rmtree(copy, ignore_errors=True)
        copy_tree(source, copy)
        with open(os.path.join(copy, path), "a", encoding="utf-8") as file:
            file.write(addition)
        # Only the changed file is preprocessed; a changed link, with the first file of the tree.
        only = ["source/line_table.cpp" if path.endswith("CMakeLists.txt") else path]
        problems, _ = check(copy, os.path.join(work, f"work{number}"), only)
        if any(expected in problem for problem in problems):
            print(f"refused, as it must be: {addition.strip()} in {path}")
        else:
            failed = True
            print(f"NOT REFUSED: {addition.strip()} in {path}; check said:")
            print("\n".join(problems) or "  nothing")
        shutil.rmtree(copy, ignore_errors=True)
    return failed


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("check", "selftest"):
        raise SystemExit(__doc__)
    mode, source, work = sys.argv[1:]
    os.makedirs(work, exist_ok=True)
    failed = selftest(source, work) if mode == "selftest" else False
    problems, files = check(source, os.path.join(work, "tree"))
    for problem in problems:
        print(problem)
    if not problems:
        print(f"{files} files and the link graph within layers.policy")
    sys.exit(1 if failed or problems else 0)


if __name__ == "__main__":
    main()
