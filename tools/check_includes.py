#!/usr/bin/env python3
"""Checks the direction of the includes against the build's targets.

Every folder of lib/ and platform/ is one target (zorv_subsystem() in its
CMakeLists.txt).  A source may include the headers of its own folder and of
the folders its target links, directly or through the targets below them;
anything else is an include against the direction.  Every .cpp and .h of a
folder must be in its target's source list.

Usage: tools/check_includes.py [project root]   (exit status 1 on a fault)
"""

import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"((?:lib|platform)/[a-z0-9_]+)/', re.M)
CALL = re.compile(r"zorv_subsystem\((.*?)\)", re.S)
KEYWORDS = {"SOURCES", "LINKS", "PRIVATE_LINKS"}


def read_targets(root):
    """{folder: (sources, linked folders)} from the zorv_subsystem() calls."""
    targets = {}
    for cmake in sorted(root.glob("*/*/CMakeLists.txt")):
        folder = cmake.parent.relative_to(root).as_posix()
        if not folder.startswith(("lib/", "platform/")):
            continue
        text = re.sub(r"#[^\n]*", "", cmake.read_text())
        call = CALL.search(text)
        if not call:
            continue
        lists = {key: [] for key in KEYWORDS}
        key = None
        for word in call.group(1).split():
            if word in KEYWORDS:
                key = word
            elif key:
                lists[key].append(word)
        links = []
        for name in lists["LINKS"] + lists["PRIVATE_LINKS"]:
            m = re.fullmatch(r"zorv_(lib|platform)_([a-z0-9_]+)", name)
            if m:
                links.append(m.group(1) + "/" + m.group(2))
        targets[folder] = (lists["SOURCES"], links)
    return targets


def closure(targets, folder, seen=None):
    seen = set() if seen is None else seen
    for below in targets.get(folder, ((), ()))[1]:
        if below not in seen:
            seen.add(below)
            closure(targets, below, seen)
    return seen


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[1])
    targets = read_targets(root)
    faults = []
    for folder, (sources, _) in sorted(targets.items()):
        visible = closure(targets, folder) | {folder}
        listed = {(root / folder / s).resolve() for s in sources}
        for path in sorted((root / folder).glob("*")):
            if path.suffix in (".cpp", ".h") and path.resolve() not in listed:
                faults.append(f"{path.relative_to(root)}: not in the source list of {folder}/CMakeLists.txt")
        for source in sources:
            path = root / folder / source
            if path.suffix not in (".cpp", ".h") or not path.is_file():
                continue
            for n, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                m = INCLUDE.match(line)
                if m and m.group(1) not in visible:
                    faults.append(
                        f"{path.relative_to(root)}:{n}: includes {m.group(1)}, which {folder} does not link"
                    )
    for fault in faults:
        print(fault)
    if not targets:
        print("no zorv_subsystem() targets found under", root)
        return 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
