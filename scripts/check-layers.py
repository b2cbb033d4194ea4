#!/usr/bin/env python3
"""Checks the include structure of src/ against the layer order of docs/architecture.md.

Fails (exit status 1, one line per finding) on
  - a Qt include in a folder that is not a Qt host (and a logic folder including a Qt host's
    header, which brings Qt along);
  - an include against the layer order: a folder includes only its own files and those of the
    levels below it, never a peer on its own level or anything above;
  - an include of a tests-only folder from anywhere else under src/;
  - a circle between files: two or more files (a header with its source counting as one) that
    reach each other through their includes, unless the block lists it as a known circle; a
    listed circle that is gone fails too, so that the list only shrinks;
  - a source folder the layer order does not name;
  - a source file (.cpp) that its folder's CMakeLists.txt does not list: sources are listed by
    name, so a file nobody listed would silently not be built (a name in a comment lists
    nothing);
  - a project header included with angle brackets: <sweep/PwrSweep.h> names a file of this tree
    as if it were a system header; it is written "sweep/PwrSweep.h", and checked as one;
  - in a folder that is only partly a Qt host, a file of its logic including a header of one
    of its Qt hosts that includes Qt (and so brings Qt into the logic).

The order is the fenced block marked "layers" in docs/architecture.md, the one place it is
written down. Usage: scripts/check-layers.py [ROOT]   (ROOT: the repository, default: this one)
"""

import fnmatch
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# Qt's own headers: <QWidget>, <QtCore/QString>, <QtTest>, <qglobal.h>.
QT_HEADER = re.compile(r'^(Qt\w*/|Q[A-Za-z]\w*(\.h)?$|q\w+\.h$)')
ENTRY = re.compile(r'^([\w./-]+)(?:\((qt|tests)(?::([^)]*))?\))?$')


class Folder:
    def __init__(self, name, level, kind, patterns):
        self.name = name
        self.level = level  # 0 is the top
        self.kind = kind  # "qt", "tests" or "" (standard C++ only)
        self.patterns = patterns  # for "qt": the files that may include Qt; empty: all

    def allows_qt(self, filename):
        if self.kind != "qt":
            return False
        return not self.patterns or any(fnmatch.fnmatch(filename, p) for p in self.patterns)

    def is_mixed(self):
        """Only the files matching its patterns are Qt hosts; the rest is standard C++."""
        return self.kind == "qt" and bool(self.patterns)


def read_layers(root):
    """The folders of the layers block, the include roots and the known circles it names."""
    path = os.path.join(root, "docs", "architecture.md")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    block = re.search(r"^```layers\n(.*?)^```", text, re.M | re.S)
    if not block:
        sys.exit(f"{path}: no ```layers block")
    folders, roots, known = {}, ["src"], []
    level = 0
    for line in block.group(1).splitlines():
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        if line.startswith("include-roots:"):
            roots = line.split(":", 1)[1].split()
            continue
        if line.startswith("known-circle:"):
            known.append(sorted(line.split(":", 1)[1].split()))
            continue
        # Entries are separated by spaces outside parentheses.
        for entry in re.findall(r"[\w./-]+(?:\([^)]*\))?", line):
            m = ENTRY.match(entry)
            if not m:
                sys.exit(f"{path}: cannot read layer entry {entry!r}")
            patterns = (m.group(3) or "").split()
            folders[m.group(1)] = Folder(m.group(1), level, m.group(2) or "", patterns)
        level += 1
    return folders, roots, known


def folder_of(rel_dir, folders):
    """The deepest named folder holding rel_dir (a path under src/), or None."""
    parts = rel_dir.split("/")
    for n in range(len(parts), 0, -1):
        name = "/".join(parts[:n])
        if name in folders:
            return folders[name]
    return None


def cmake_without_comments(text):
    """CMake text with its comments ("#" to the end of the line, outside a quoted argument)
    taken out, so that a file named only in a comment is not taken as listed."""
    lines = []
    for line in text.splitlines():
        quoted, kept = False, []
        for i, ch in enumerate(line):
            if ch == '"' and (i == 0 or line[i - 1] != "\\"):
                quoted = not quoted
            elif ch == "#" and not quoted:
                break
            kept.append(ch)
        lines.append("".join(kept))
    return "\n".join(lines)


def listed_in_cmake(path, src):
    """True when the CMakeLists.txt of the file's folder, or of a folder above it under src/,
    names the file outside a comment."""
    name = os.path.basename(path)
    pattern = re.compile(r"(^|[\s(/])" + re.escape(name) + r"($|[\s)])", re.M)
    directory = os.path.dirname(path)
    while True:
        cmake = os.path.join(directory, "CMakeLists.txt")
        if os.path.isfile(cmake):
            with open(cmake, encoding="utf-8") as f:
                if pattern.search(cmake_without_comments(f.read())):
                    return True
        if os.path.samefile(directory, src):
            return False
        directory = os.path.dirname(directory)


def includes_qt(path):
    """True when the file includes a Qt header itself."""
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = INCLUDE.match(line)
            if m and m.group(1) == "<" and QT_HEADER.match(m.group(2)):
                return True
    return False


def unit(path):
    """A header and its source are one unit."""
    return os.path.splitext(path)[0]


def circles(graph):
    """Strongly connected components with more than one unit (Tarjan, iterative)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, ())))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    top = stack.pop()
                    on_stack.discard(top)
                    component.append(top)
                    if top == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


def check(root):
    folders, roots, known = read_layers(root)
    src = os.path.join(root, "src")
    problems = []
    graph = {}
    for directory, _, names in sorted(os.walk(src)):
        for name in sorted(names):
            if not name.endswith((".h", ".hpp", ".cpp")):
                continue
            path = os.path.join(directory, name)
            rel = os.path.relpath(path, root)
            rel_dir = os.path.relpath(directory, src)
            here = folder_of(rel_dir, folders)
            if here is None:
                problems.append(f"{rel}: folder src/{rel_dir} is not in the layer order "
                                "(docs/architecture.md)")
                continue
            if name.endswith(".cpp") and not listed_in_cmake(path, src):
                problems.append(f"{rel}: not listed in src/{rel_dir}/CMakeLists.txt")
            me = unit(rel)
            graph.setdefault(me, set())
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    where = f"{rel}:{number}"
                    included = m.group(2)
                    target = None
                    # A quoted name is looked up beside the file, then under the include
                    # roots; one in angle brackets only under the roots, and when it is found
                    # there it is a project header written as a system one.
                    bases = [os.path.join(root, r) for r in roots]
                    if m.group(1) == '"':
                        bases.insert(0, directory)
                    for base in bases:
                        candidate = os.path.normpath(os.path.join(base, included))
                        if os.path.isfile(candidate):
                            target = candidate
                            break
                    if target is not None and m.group(1) == "<":
                        problems.append(f'{where}: project header <{included}> in angle '
                                        f'brackets; write "{included}"')
                    if target is None:
                        if QT_HEADER.match(included) and not here.allows_qt(name):
                            problems.append(f"{where}: Qt include <{included}> in src/{here.name}, "
                                            "which is standard C++ only")
                        continue
                    target_rel = os.path.relpath(target, root)
                    if unit(target_rel) != me:
                        graph[me].add(unit(target_rel))
                    there = folder_of(os.path.relpath(os.path.dirname(target), src), folders)
                    if there is here and here.is_mixed() and not here.allows_qt(name) and \
                            here.allows_qt(os.path.basename(target)) and includes_qt(target):
                        problems.append(f"{where}: {name} is of the standard C++ part of "
                                        f"src/{here.name} and includes its Qt host {included}")
                        continue
                    if there is None or there is here:
                        continue
                    if there.kind == "tests":
                        problems.append(f"{where}: {included} is for tests only")
                    elif there.level <= here.level:
                        relation = "a peer" if there.level == here.level else "a layer above"
                        problems.append(f"{where}: src/{here.name} includes {included} of "
                                        f"src/{there.name}, {relation}")
                    elif there.kind == "qt" and here.kind != "qt":
                        problems.append(f"{where}: src/{here.name} is standard C++ only and "
                                        f"includes {included} of the Qt host src/{there.name}")
    found = circles(graph)
    for component in found:
        if component not in known:
            problems.append("circle between files: " + " -> ".join(component + component[:1]))
    for component in known:
        if component not in found:
            problems.append("known circle no longer there, take it off the list in "
                            "docs/architecture.md: " + " ".join(component))
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    problems = check(os.path.abspath(root))
    for p in problems:
        print(p)
    if problems:
        print(f"check-layers: {len(problems)} problem(s); the order is in docs/architecture.md")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
