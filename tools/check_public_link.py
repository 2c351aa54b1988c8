#!/usr/bin/env python3
"""Checks that the public link program uses every public class.

The public headers are those of the folders whose zorv_subsystem() call says
PUBLIC_API; the other folders export the classes marked ZORV_ALG_EXPORT.
Every class and struct they define at namespace scope, and every exported
class, must be
named in the code of tests/link/ (comments and string literals left out), so a class added to a
public header without a use there fails here.

Usage: tools/check_public_link.py [project root]   (exit status 1 on a fault)
"""

import pathlib
import re
import sys

CALL = re.compile(r"zorv_subsystem\((.*?)\)", re.S)
# A definition at the start of a line: `class [ZORV_ALG_EXPORT] Name [:|{]`.
# Forward declarations end in ';' and are left out, and so are nested classes
# (also those defined apart, `class Outer::Inner`): they belong to their outer
# class.
DEFINITION = re.compile(
    r"^(?:class|struct)\s+(?:ZORV_ALG_EXPORT\s+)?([A-Za-z_]\w*)\s*(?:final\s*)?(?::(?!:)|\{)", re.M
)
EXPORTED = re.compile(r"^(?:class|struct)\s+ZORV_ALG_EXPORT\s+([A-Za-z_]\w*)", re.M)
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
# Comments, raw strings and string and character literals: a name used there
# is not a use.
NOT_CODE = re.compile(r'//[^\n]*|/\*.*?\*/|R"\((?:.|\n)*?\)"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def public_folders(root):
    folders = []
    for cmake in sorted(root.glob("*/*/CMakeLists.txt")):
        folder = cmake.parent.relative_to(root).as_posix()
        if not folder.startswith(("lib/", "platform/")):
            continue
        call = CALL.search(re.sub(r"#[^\n]*", "", cmake.read_text()))
        if call and "PUBLIC_API" in call.group(1).split():
            folders.append(folder)
    return folders


def public_classes(root):
    """[(header, class name)] of every public header and every exported class."""
    public = set(public_folders(root))
    classes = []
    for header in sorted(root.glob("*/*/*.h")):
        folder = header.parent.relative_to(root).as_posix()
        if not folder.startswith(("lib/", "platform/")):
            continue
        text = COMMENT.sub("", header.read_text(encoding="latin-1"))
        for name in (DEFINITION if folder in public else EXPORTED).findall(text):
            classes.append((header.relative_to(root).as_posix(), name))
    return classes


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent).resolve()
    classes = public_classes(root)
    if not classes:
        print("check_public_link: no public class found under", root)
        return 1
    sources = [p for p in sorted((root / "tests/link").glob("*")) if p.suffix in (".cpp", ".h")]
    used = "\n".join(NOT_CODE.sub(" ", p.read_text(encoding="latin-1")) for p in sources)
    missing = [(h, n) for h, n in classes if not re.search(r"(?<!\w)" + re.escape(n) + r"\b", used)]
    for header, name in missing:
        print(f"{header}: {name} is not used by the public link program (tests/link/)")
    print(f"check_public_link: {len(classes) - len(missing)} of {len(classes)} public classes used")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
