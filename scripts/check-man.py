#!/usr/bin/env python3
"""Checks that each program's manual page covers its --help: every option (--name) that a
program's usage text names, and every command of vorlane-cli, must appear in that program's
page. A new option added to a usage text and not to the page fails here.

Usage: scripts/check-man.py BINDIR MANDIR
  BINDIR: the built programs (build/bin); MANDIR: the page sources (packaging/man).
"""

import os
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])--[a-z][a-z0-9-]*")
CLI_COMMAND = re.compile(r"^\s+vorlane-cli ([a-z][a-z-]*)", re.M)


def usage(program, *args):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    r = subprocess.run([program, *args, "--help"], capture_output=True, text=True, timeout=60,
                       env=env, stdin=subprocess.DEVNULL)
    return r.stdout + r.stderr


def page_text(path):
    """The page's words as a reader sees them: font changes dropped, \\- as -."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"\\f[BIRP]", "", text)
    text = text.replace("\\-", "-").replace("\\ ", " ")
    # Macro arguments such as .BI "lot " \fR[... keep their words; quotes go.
    return text.replace('"', " ")


def main():
    bindir, mandir = sys.argv[1], sys.argv[2]
    problems = []
    for program in ("Vorlane", "Brondel", "vorlane-cli", "kvax-sim"):
        text = usage(os.path.join(bindir, program))
        page = page_text(os.path.join(mandir, program + ".1"))
        wanted = set(OPTION.findall(text))
        if program == "vorlane-cli":
            commands = set(CLI_COMMAND.findall(text))
            for command in sorted(commands):
                if not re.search(r"(^|\s)" + re.escape(command) + r"(\s|$)", page):
                    problems.append(f"{program}.1: command {command} of --help is missing")
                # A command with a usage of its own: its options too.
                sub = usage(os.path.join(bindir, program), command)
                if sub.startswith("usage: vorlane-cli " + command):
                    wanted |= set(OPTION.findall(sub))
        if not wanted:
            problems.append(f"{program}: --help named no option (did it start?)")
        for option in sorted(wanted):
            if not re.search(re.escape(option) + r"(?![\w-])", page):
                problems.append(f"{program}.1: option {option} of --help is missing")
    for p in problems:
        print(p)
    if problems:
        print(f"check-man: {len(problems)} problem(s)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
