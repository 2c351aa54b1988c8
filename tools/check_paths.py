#!/usr/bin/env python3
"""Finds file-system calls outside the path wrappers.

A name reaches the OS, and comes back from it, only through the wrappers of
platform/runtime/os_files.h and os_qt_files.h, which take and give an `OsPath` (made by
pathToUtf8, turned back into library text by pathFromUtf8).  In lib/,
platform/ and app/ any other file call is a fault: the C and POSIX calls that
name a file or list a folder, std::filesystem and the file streams, Qt's file
classes, the libraries' own open-by-name calls, the environment's path values
and `OsPath::fromOs`.  Comments and string literals do not count.

Usage: tools/check_paths.py [project root]   (exit status 1 on a fault)
       tools/check_paths.py --self-test
"""

import pathlib
import re
import sys

# The wrapper module: the one place where the raw calls live.
WRAPPERS = {
    "platform/runtime/os_files.cpp",
    "platform/runtime/os_files.h",
    "platform/runtime/os_path.h",
    "platform/runtime/os_qt_files.cpp",
    "platform/runtime/os_qt_files.h",
}
# The Access reader is a program of its own, built without the runtime: it gets
# its file's name in the file system's spelling as an argument.
SEPARATE = {"platform/reader/mdb_reader_main.cpp"}
FOLDERS = ("lib", "platform", "app")

# C, POSIX and library calls that take a file name or give one back.
CALLS = (
    "open openat open64 creat fopen freopen stat stat64 lstat fstatat statx access faccessat euidaccess "
    "unlink unlinkat rename renameat renameat2 remove mkdir mkdirat rmdir opendir readdir "
    "scandir nftw ftw chdir getcwd get_current_dir_name chmod fchmodat chown lchown truncate realpath "
    "canonicalize_file_name readlink readlinkat symlink symlinkat link linkat mkstemp mkstemps mkostemp "
    "mkdtemp tmpnam tempnam tmpfile utime utimes lutimes utimensat statvfs statfs mkfifo mknod glob "
    "dladdr zip_open zip_fdopen sqlite3_open sqlite3_open_v2 sqlite3_open16"
).split()
# Words before a name that still make it a call, not a declaration.
CALL_KEYWORDS = {"return", "co_return", "throw", "else", "case", "do", "not", "and", "or", "sizeof"}
CALL = re.compile(r"\b(" + "|".join(CALLS) + r")\s*\(")
QT_ALWAYS = "QTemporaryDir|QTemporaryFile|QDirIterator|QLockFile|QStorageInfo|QFileSystemWatcher|QFileSystemModel"
QT_NAMED = "QFile|QSaveFile|QFileInfo|QDir"
# Functions of Qt's file classes that only work on the text of a path.
QT_TEXT_ONLY = "cleanPath|separator|toNativeSeparators|fromNativeSeparators|isAbsolutePath|isRelativePath"
OTHER = [
    (re.compile(r"#\s*include\s*<(filesystem|fstream)>"), lambda m: f"#include <{m.group(1)}>"),
    (re.compile(r"\b(?:std\s*::\s*)?filesystem\s*::\s*(\w+)|(?<![\w:])fs\s*::\s*(\w+)"),
     lambda m: "std::filesystem::" + (m.group(1) or m.group(2))),
    (re.compile(r"(?<![<\w:])(?:std\s*::\s*)?(ifstream|ofstream|fstream|basic_[io]?fstream|filebuf|basic_filebuf)\b"),
     lambda m: "std::" + m.group(1)),
    # Qt's file classes that always touch the file system.
    (re.compile(r"\b(" + QT_ALWAYS + r")\b(?!\s*[>*&])(?!\s*::\s*\w+\s*[^\s(])"), lambda m: m.group(1)),
    # The others when made with a name (or QDir() for the working folder), and their functions.
    (re.compile(r"\b(" + QT_NAMED + r")\b(?:\s+\w+)?\s*[({]\s*(?![)}])|\b(QDir)\s*\(\s*\)"),
     lambda m: (m.group(1) or m.group(2)) + " with a name"),
    (re.compile(r"\b(" + QT_NAMED + r")\s*::\s*(?!(?:" + QT_TEXT_ONLY + r")\b)(\w+)\s*\("),
     lambda m: f"{m.group(1)}::{m.group(2)}"),
    (re.compile(r"(?:\.|->)\s*setFileName\s*\("), lambda m: "setFileName()"),
    # A reader or writer over a device (`&buffer`, `device`) names no file.
    (re.compile(r"\b(QImageReader|QImageWriter)\b(?!\s*::)(?:\s+\w+)?\s*[({]\s*(?!&|device\b|[)}])"),
     lambda m: m.group(1) + " with a file name"),
    (re.compile(r"\bOsPath\s*::\s*fromOs\b"), lambda m: "OsPath::fromOs"),
]
# The environment's path values (checked before the strings are left out).
ENV = re.compile(r'(?<![\w:])(?:std\s*::\s*|::\s*)?(?:secure_)?getenv\s*\(\s*"(HOME|TMPDIR|TMP|TEMP|PWD|PATH|XDG_\w+)"\s*\)')
# Comments, raw strings and string and character literals.
NOT_CODE = re.compile(r'//[^\n]*|/\*.*?\*/|R"(\w*)\((?:.|\n)*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def blank(m):
    """A comment or literal as blanks, keeping its line breaks (and "" for a string)."""
    text = m.group(0)
    keep = '""' if text.startswith(('"', 'R"')) else " "
    return keep + "\n" * text.count("\n")


def topLevelCommas(code, start):
    """The commas between the parentheses of a call whose "(" ends at `start`."""
    depth, commas = 1, 0
    for c in code[start:]:
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                break
        elif c == "," and depth == 1:
            commas += 1
    return commas


def findings(text):
    """[(line, call)] of the file calls in a source text."""
    found = []
    for m in ENV.finditer(NOT_CODE.sub(lambda c: c.group(0) if c.group(0).startswith('"') else blank(c), text)):
        found.append((text.count("\n", 0, m.start()) + 1, f"getenv(\"{m.group(1)}\")"))
    code = NOT_CODE.sub(blank, text)
    for m in CALL.finditer(code):
        tail = code[max(0, m.start() - 80) : m.start()].rstrip()
        if tail.endswith((".", "->")):
            continue  # a method of an object
        if tail.endswith("::"):
            scope = re.search(r"(\w*)$", tail[:-2]).group(1)
            if scope not in ("", "std"):
                continue  # a function of another namespace or class
        else:
            word = re.search(r"(\w*)$", tail).group(1)
            if (word and word not in CALL_KEYWORDS) or re.search(r"[^-]>$", tail):
                continue  # a declaration (`bool open(...)`, `std::optional<Key> open(...)`)
        if m.group(1) == "remove" and topLevelCommas(code, m.end()) >= 2:
            continue  # the algorithm (first, last, value)
        line = code.count("\n", 0, m.start()) + 1
        if m.group(1).startswith("sqlite3_open") and '(":memory:"' in text.split("\n")[line - 1].replace(" ", ""):
            continue  # a database in memory names no file
        found.append((line, m.group(1) + "()"))
    for pattern, label in OTHER:
        for m in pattern.finditer(code):
            found.append((code.count("\n", 0, m.start()) + 1, label(m)))
    return sorted(set(found))


def check(root):
    faults = []
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h") or path.relative_to(root).as_posix() in WRAPPERS | SEPARATE:
                continue
            for line, call in findings(path.read_text(encoding="latin-1")):
                faults.append(f"{path.relative_to(root)}:{line}: {call} outside the path wrappers "
                              "(platform/runtime/os_files.h); pass an OsPath from pathToUtf8")
    return faults


# Snippets the check must find (with the call it names) and must leave alone.
SELF_TEST = [
    ('int fd = ::open(path.c_str(), O_RDONLY);', ["open()"]),
    ('if (stat(p, &st) == 0) {}', ["stat()"]),
    ('(void)std::rename(a, b);', ["rename()"]),
    ('std::remove(name.c_str());', ["remove()"]),
    ('s.erase(std::remove(s.begin(), s.end(), f(a, b)), s.end());', []),
    ('return unlink(name) == 0;', ["unlink()"]),
    ('std::filesystem::remove_all(dir, ec);', ["std::filesystem::remove_all"]),
    ('namespace fs = std::filesystem; fs::exists(p);', ["std::filesystem::exists"]),
    ('std::ifstream in(file, std::ios::binary);', ["std::ifstream"]),
    ('QFile f(pathToQString(name));', ["QFile with a name"]),
    ('QFileInfo(path).isDir();', ["QFileInfo with a name"]),
    ('QDir().mkpath(folder);', ["QDir with a name"]),
    ('QFile::moveToTrash(name, &where);', ["QFile::moveToTrash"]),
    ('QTemporaryDir folder_;', ["QTemporaryDir"]),
    ('reader.setFileName(name);', ["setFileName()"]),
    ('QImageWriter writer(pathToQString(fileName), format);', ["QImageWriter with a file name"]),
    ('#include <fstream>', ["#include <fstream>"]),
    ('const char* home = std::getenv("HOME");', ['getenv("HOME")']),
    ('DIR* d = opendir(p); dirent* e = readdir(d);', ["opendir()", "readdir()"]),
    ('if (zip_open(name, 0, &err)) {}', ["zip_open()"]),
    ('auto p = OsPath::fromOs(s);', ["OsPath::fromOs"]),
    ('x = sqlite3_open_v2(\n  file, &db, flags, nullptr);', ["sqlite3_open_v2()"]),
    ('if (sqlite3_open_v2(":memory:", &db_, flags, nullptr) != SQLITE_OK) {}', []),
    # Not file calls.
    ('table.open(name); ptr->stat(x); Foo::rename(a, b);', []),
    ('bool open(const std::string& name);', []),
    ('os::unlink(pathToUtf8(name));', []),
    ('// unlink(name) in a comment', []),
    ('/* QFile f(name); */', []),
    ('log("rename(a, b) failed");', []),
    ('auto s = R"(stat(x))";', []),
    ('QImageReader reader(&buffer);', []),
    ('QFile out; out.open(fd, QIODevice::WriteOnly); QDir::cleanPath(p);', []),
    ('#include <QFile>\nvoid f(QFile& file, QTemporaryDir* dir);', []),
    ('QImageWriter writer(device, format);', []),
    ('QImageReader::setAllocationLimit(limit);', []),
    ('const char* d = std::getenv("DISPLAY");', []),
    ('auto in = os::ifstream(path); const OsPath home = os::getenv("HOME");', []),
    ('int reopen(int x); m.topen(a);', []),
    ('struct stat st;\n    return ::stat(p, &st) == 0;', ["stat()"]),
    ('static std::optional<RegistryKey> open(HKEY root, std::string_view path);', []),
    ('if (a && access(p, R_OK) == 0) {}', ["access()"]),
]


def self_test():
    bad = []
    for snippet, want in SELF_TEST:
        got = [call for _, call in findings(snippet)]
        if sorted(got) != sorted(want):
            bad.append(f"self-test: {snippet!r}: found {got}, expected {want}")
    for line in bad:
        print(line)
    print(f"check_paths self-test: {'failed' if bad else 'passed'}")
    return 1 if bad else 0


def main():
    if sys.argv[1:2] == ["--self-test"]:
        return self_test()
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[1])
    if not all((root / folder).is_dir() for folder in FOLDERS):
        print("check_paths: no lib/, platform/ and app/ under", root)
        return 1
    faults = check(root)
    for fault in faults:
        print(fault)
    print(f"check_paths: {len(faults)} file call(s) outside the path wrappers")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
