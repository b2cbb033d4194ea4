#!/usr/bin/env python3
"""scripts/check-layers.py on small trees of its own: each case writes a docs/architecture.md
with a layers block and a few source files, and expects the check to pass or to name the fault."""

import os
import subprocess
import sys
import tempfile

SCRIPT = sys.argv[1]

LAYERS = """# Architecture
```layers
known-circle: src/logic/A src/logic/B
host(qt)  mixed(qt: *Dialog.*)
logic  dbl(tests)
base  qtlow(qt)
```
"""

# A clean tree: the known circle, a host including logic and Qt, the mixed folder's dialog.
CLEAN = {
    "src/base/Base.h": '#pragma once\n#include <string>\n',
    "src/logic/A.h": '#pragma once\n#include "base/Base.h"\n',
    "src/logic/A.cpp": '#include "logic/A.h"\n#include "logic/B.h"\n',
    "src/logic/B.h": '#pragma once\n',
    "src/logic/B.cpp": '#include "logic/B.h"\n#include "logic/A.h"\n',
    "src/host/Window.cpp": '#include "logic/A.h"\n#include <QWidget>\n#include "Local.h"\n',
    "src/host/Local.h": '#pragma once\n',
    "src/mixed/Logic.cpp": '#include "logic/A.h"\n',
    "src/mixed/LogicDialog.cpp": '#include <QtWidgets/QDialog>\n',
    "src/dbl/Double.h": '#pragma once\n#include "base/Base.h"\n',
    "src/qtlow/QtThing.h": '#pragma once\n#include <QImage>\n',
}

CASES = [
    # (name, files added or replaced, text expected in the output; None: passes)
    ("clean tree", {}, None),
    ("Qt in a logic folder", {"src/logic/C.cpp": "#include <QString>\n"},
     "Qt include <QString> in src/logic"),
    ("Qt in the logic part of a mixed folder", {"src/mixed/Logic.cpp": "#include <QTimer>\n"},
     "Qt include <QTimer> in src/mixed"),
    ("include of a layer above", {"src/base/Up.cpp": '#include "logic/B.h"\n'},
     "src/base includes logic/B.h of src/logic, a layer above"),
    ("include of a peer", {"src/host/Peer.cpp": '#include "mixed/Logic.cpp"\n'},
     "a peer"),
    ("logic including a Qt host's header", {"src/logic/G.cpp": '#include "qtlow/QtThing.h"\n'},
     "includes qtlow/QtThing.h of the Qt host src/qtlow"),
    ("folder missing from the order", {"src/other/X.h": ""}, "src/other is not in the layer order"),
    ("tests-only folder included", {"src/logic/D.cpp": '#include "dbl/Double.h"\n'},
     "dbl/Double.h is for tests only"),
    ("new circle", {"src/logic/E.h": '#pragma once\n#include "logic/F.h"\n',
                    "src/logic/F.cpp": '#include "logic/E.h"\n', "src/logic/F.h": ""},
     "circle between files: src/logic/E -> src/logic/F -> src/logic/E"),
    ("known circle broken", {"src/logic/B.cpp": '#include "logic/B.h"\n'},
     "known circle no longer there"),
    # A project header in angle brackets is found under the include roots and checked as the
    # quoted one would be: here it also includes a layer above.
    ("project header in angle brackets", {"src/base/Angle.cpp": "#include <logic/B.h>\n"},
     'project header <logic/B.h> in angle brackets; write "logic/B.h"'),
    ("angle-bracket include against the order", {"src/base/Angle.cpp": "#include <logic/B.h>\n"},
     "src/base includes logic/B.h of src/logic, a layer above"),
    ("logic of a mixed folder including its Qt host",
     {"src/mixed/Logic.cpp": '#include "mixed/LogicDialog.h"\n',
      "src/mixed/LogicDialog.h": "#pragma once\n#include <QDialog>\n"},
     "Logic.cpp is of the standard C++ part of src/mixed and includes its Qt host"),
]
# A source its folder's CMakeLists.txt does not list.
UNLISTED = ("src/logic/A.cpp", "not listed in src/logic/CMakeLists.txt")


def run(files, unlisted=(), commented=False):
    with tempfile.TemporaryDirectory() as root:
        # Each folder's CMakeLists.txt lists its sources, but for those in `unlisted`.
        listed = {}
        for name in files:
            folder, base = os.path.split(name)
            if base.endswith(".cpp") and name not in unlisted:
                listed.setdefault(folder, []).append(base)
            listed.setdefault(folder, [])
        for folder, sources in listed.items():
            os.makedirs(os.path.join(root, folder), exist_ok=True)
            with open(os.path.join(root, folder, "CMakeLists.txt"), "w") as f:
                if commented:
                    # The unlisted sources named only in a comment (and a quoted "#" that is no
                    # comment before it) do not count as listed.
                    f.write('set(mark "#")  # ' + " ".join(
                        os.path.basename(u) for u in unlisted if os.path.dirname(u) == folder) +
                        "\n")
                f.write("add_library(x STATIC " + " ".join(sources) + ")\n")
        os.makedirs(os.path.join(root, "docs"))
        with open(os.path.join(root, "docs", "architecture.md"), "w") as f:
            f.write(LAYERS)
        for name, text in files.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        r = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        return r.returncode, r.stdout


failed = 0
for name, extra, expected in CASES:
    status, out = run({**CLEAN, **extra})
    ok = status == 0 and not out if expected is None else status == 1 and expected in out
    if not ok:
        failed += 1
        print(f"FAIL {name}: status {status}, output:\n{out}")
    else:
        print(f"ok   {name}")
status, out = run(CLEAN, unlisted=(UNLISTED[0],))
if status != 1 or UNLISTED[1] not in out:
    failed += 1
    print(f"FAIL unlisted source: status {status}, output:\n{out}")
else:
    print("ok   unlisted source")
status, out = run(CLEAN, unlisted=(UNLISTED[0],), commented=True)
if status != 1 or UNLISTED[1] not in out:
    failed += 1
    print(f"FAIL source named only in a comment: status {status}, output:\n{out}")
else:
    print("ok   source named only in a comment")
sys.exit(1 if failed else 0)
