#!/usr/bin/env python3
"""Fails when the build compiles a file of the core with Qt within reach: Qt's include folders or
its definitions on the command line, as a core target that links Qt (directly or through
another target) has them. What the include check cannot see, a Qt type that some header brings
in, cannot compile without them.

Reads the build's compile_commands.json; prints each such file and exits 1 when there is one,
or when the build compiled no file of the core at all (the check would then prove nothing).
"""
import argparse
import json
import pathlib
import re
import sys

from check_layering import is_core

QT_FLAGS = re.compile(r"[/\\]qt6?(?=[/\\\s\"']|$)|-DQT_[A-Z_]+|[/\\]Qt6?[A-Za-z]*[/\\]", re.IGNORECASE)


def offenders(root: pathlib.Path, entries: list):
    """The core's files compiled with Qt's flags, and how many of the core's files there were."""
    found = []
    core = 0
    for entry in entries:
        file = pathlib.Path(entry["directory"], entry["file"]).resolve()
        try:
            relative = file.relative_to(root).as_posix()
        except ValueError:
            continue
        if not is_core(relative):
            continue
        core += 1
        command = entry.get("command") or " ".join(entry.get("arguments", []))
        flag = QT_FLAGS.search(command)
        if flag:
            found.append((relative, flag.group(0)))
    return found, core


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("root", type=pathlib.Path)
    parser.add_argument("compile_commands", type=pathlib.Path)
    arguments = parser.parse_args()
    entries = json.loads(arguments.compile_commands.read_text(encoding="utf-8"))
    found, core = offenders(arguments.root.resolve(), entries)
    if core == 0:
        print(f"{arguments.compile_commands}: no file of the core is compiled")
        return 1
    for relative, flag in found:
        print(f"{relative}: compiled with Qt within reach ({flag})")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
