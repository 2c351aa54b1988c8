#!/usr/bin/env python3
"""Finds file-system calls outside the path wrappers.

A name reaches the OS, and comes back from it, only through the wrappers of
platform/runtime/os_files.h and os_qt_files.h, which take and give an `OsPath` (made by
pathToUtf8, turned back into library text by pathFromUtf8).  In lib/,
platform/ and app/ any other file call is a fault: the C and POSIX calls that
name a file or list a folder, load a library or start a program (also when
parenthesised or taken by address), std::filesystem and the file streams,
Qt's file classes and settings, pictures and processes made with a name, the
libraries' own open-by-name calls, the environment's path values and
`OsPath::fromOs`.  Comments and string literals do not count.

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
    "dladdr zip_open zip_fdopen sqlite3_open sqlite3_open_v2 sqlite3_open16 "
    # The large-file twins of the calls above.
    "fopen64 freopen64 openat64 creat64 lstat64 fstatat64 truncate64 statvfs64 statfs64 readdir64 "
    "scandir64 nftw64 ftw64 mkstemp64 mkostemp64 "
    # Calls that load a library or start a program by its path, or run a command line.
    "dlopen dlmopen posix_spawn posix_spawnp execv execve execvp execvpe execl execlp execle "
    "system popen"
).split()
# The argument that names the file, where it is not the first.
NAME_ARGUMENT = {"posix_spawn": 1, "posix_spawnp": 1, "dlmopen": 1}
# Calls whose name may be a fixed text: a library or program the loader or
# PATH finds, or a fixed path; no outside text can change it.  dlopen of
# nothing opens the program itself.
FIXED_NAME_ALLOWED = {"dlopen", "dlmopen", "posix_spawn", "posix_spawnp",
                      "execv", "execve", "execvp", "execvpe", "execl", "execlp", "execle"}
# Words before a name that still make it a call, not a declaration.
CALL_KEYWORDS = {"return", "co_return", "throw", "else", "case", "do", "not", "and", "or", "sizeof"}
CALL = re.compile(r"\b(" + "|".join(CALLS) + r")\s*\(")
NAMES = "|".join(CALLS)
# A call of a name in parentheses, `(::unlink)(p)`, and a name whose address
# is taken or that is named from the global scope without a call
# (`&::unlink`, `auto f = ::unlink;`).
REFERENCE = re.compile(
    r"\(\s*(?:(?:std\s*)?::\s*)?(" + NAMES + r")\s*\)\s*\("
    r"|(?<!&)&\s*(?:(?:std\s*)?::\s*)?(" + NAMES + r")\b(?!\s*\()"
    r"|(?<![\w:>.])(?<!struct )::\s*(" + NAMES + r")\b(?!\s*[(\w])")
QT_ALWAYS = ("QTemporaryDir|QTemporaryFile|QDirIterator|QLockFile|QStorageInfo|QFileSystemWatcher|QFileSystemModel|"
             "QSettings")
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


def arguments(code, start):
    """The arguments (as code) of a call whose "(" ends at `start`."""
    depth, args, current = 1, [], ""
    for c in code[start:]:
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                break
        elif c == "," and depth == 1:
            args.append(current.strip())
            current = ""
            continue
        current += c
    if current.strip() or args:
        args.append(current.strip())
    return args


def topLevelCommas(code, start):
    """The commas between the parentheses of a call whose "(" ends at `start`."""
    return max(len(arguments(code, start)) - 1, 0)


# A fixed text: a literal, as such or made a QString.
FIXED = re.compile(r'(?:QStringLiteral|QLatin1String|QLatin1StringView|QString)?\s*\(?\s*""\s*\)?')


def fixedText(arg):
    return FIXED.fullmatch(arg) is not None


def namesAFixedFile(name, args):
    """Whether the name a call of FIXED_NAME_ALLOWED takes is fixed (or, for dlopen, nothing)."""
    index = NAME_ARGUMENT.get(name, 0)
    if index >= len(args):
        return False
    if name == "dlopen" and args[0] in ("nullptr", "NULL", "0"):
        return True
    return args[index] == '""'


# Pictures made from a file, or loaded or saved by name (a device, a size or
# data names no file; a picture built into the program, ":/...", is no file).
PICTURE = "QImage|QPixmap|QBitmap|QIcon"
PICTURE_MADE = re.compile(r"\b(" + PICTURE + r")\b(?!\s*::)(?:\s+\w+)?\s*[({]")
PICTURE_VARIABLE = re.compile(r"\b(" + PICTURE + r")\b\s*[&*]?\s*(\w+)\s*[;={(,)]")
NAME_LIKE = re.compile(r'""|QString|qtName|[Nn]ame|[Pp]ath|[Ff]ile')
# Processes: the program, its arguments and its folder pass Qt's UTF-8.
PROCESS_STATIC = re.compile(r"\bQProcess\s*::\s*(startDetached|execute|startCommand)\s*\(")
PROCESS_VARIABLE = re.compile(r"\bQProcess\b\s*[&*]?\s*(\w+)\s*[;={(,)]|(\w+)\s*=\s*new\s+QProcess\b")
PROCESS_METHODS = "start|startDetached|startCommand|setProgram|setArguments|setWorkingDirectory"
NOT_VARIABLES = {"const", "return", "new", "operator"}


def lineOf(code, position):
    return code.count("\n", 0, position) + 1


def allFixed(args):
    """Whether a call's arguments are fixed texts only (no outside text can reach them)."""
    rest = re.sub(r'""|QStringList|QStringLiteral|QLatin1String|QString|QIODevice\s*::\s*\w+|[{}()|,\s]', "",
                  " ".join(args))
    return rest == ""


def pictures(text, code, companion):
    found = []
    lines = text.split("\n")
    for m in PICTURE_MADE.finditer(code):
        args = arguments(code, m.end())
        if not args or not NAME_LIKE.search(args[0]):
            continue
        line = lineOf(code, m.start())
        if args[0] == '""' and '":/' in lines[line - 1]:
            continue
        found.append((line, m.group(1) + " with a file name"))
    variables = {}
    for source in (code, companion):
        for kind, name in PICTURE_VARIABLE.findall(source):
            if name not in NOT_VARIABLES:
                variables[name] = kind
    for name, kind in variables.items():
        for m in re.finditer(r"\b" + name + r"\s*(?:\.|->)\s*(load|save)\s*\(", code):
            args = arguments(code, m.end())
            if not args or args[0].startswith("&") or args[0] == "device":
                continue
            line = lineOf(code, m.start())
            if args[0] == '""' and '":/' in lines[line - 1]:
                continue
            found.append((line, f"{kind}::{m.group(1)} with a file name"))
    return found


def processes(code, companion):
    found = []
    for m in PROCESS_STATIC.finditer(code):
        if not allFixed(arguments(code, m.end())):
            found.append((lineOf(code, m.start()), f"QProcess::{m.group(1)}"))
    variables = {a or b for a, b in PROCESS_VARIABLE.findall(code + "\n" + companion)} - NOT_VARIABLES
    for name in variables:
        for m in re.finditer(r"\b" + name + r"\s*(?:\.|->)\s*(" + PROCESS_METHODS + r")\s*\(", code):
            if not allFixed(arguments(code, m.end())):
                found.append((lineOf(code, m.start()), f"QProcess::{m.group(1)}"))
    return found


def findings(text, companion=""):
    """[(line, call)] of the file calls in a source text (`companion`: its header)."""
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
        if m.group(1) in FIXED_NAME_ALLOWED and namesAFixedFile(m.group(1), arguments(code, m.end())):
            continue
        line = code.count("\n", 0, m.start()) + 1
        if m.group(1).startswith("sqlite3_open") and '(":memory:"' in text.split("\n")[line - 1].replace(" ", ""):
            continue  # a database in memory names no file
        found.append((line, m.group(1) + "()"))
    for m in REFERENCE.finditer(code):
        found.append((code.count("\n", 0, m.start()) + 1, (m.group(1) or m.group(2) or m.group(3)) + "()"))
    for pattern, label in OTHER:
        for m in pattern.finditer(code):
            found.append((code.count("\n", 0, m.start()) + 1, label(m)))
    companion = NOT_CODE.sub(blank, companion)
    found += pictures(text, code, companion) + processes(code, companion)
    return sorted(set(found))


def check(root):
    faults = []
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h") or path.relative_to(root).as_posix() in WRAPPERS | SEPARATE:
                continue
            header = path.with_suffix(".h")
            companion = header.read_text(encoding="latin-1") if path.suffix == ".cpp" and header.exists() else ""
            for line, call in findings(path.read_text(encoding="latin-1"), companion):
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
    # Libraries and programs by their path; the large-file twins.
    ('void* h = dlopen(path.c_str(), RTLD_NOW);', ["dlopen()"]),
    ('void* self = dlopen(nullptr, RTLD_NOW); void* c = dlopen("libcurl.so.4", RTLD_LAZY);', []),
    ('posix_spawn(&pid, program.c_str(), &fa, &attr, argv, environ);', ["posix_spawn()"]),
    ('rc = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);', ["posix_spawnp()"]),
    ('::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);', []),
    ('execvp(argv[0], argv.data()); system(command.c_str());', ["execvp()", "system()"]),
    ('FILE* f = fopen64(name, "rb"); int fd = open64(p, O_RDONLY);', ["fopen64()", "open64()"]),
    ('struct stat64 st;\nif (stat64(p, &st) == 0 && lstat64(q, &st) == 0) {}', ["stat64()", "lstat64()"]),
    # A call in parentheses and a name taken as a function pointer.
    ('return (::unlink)(p.c_str());', ["unlink()"]),
    ('auto f = &::unlink;', ["unlink()"]),
    ('int (*g)(const char*) = ::remove; std::function<int(const char*)> h = &rename;', ["remove()", "rename()"]),
    ('struct ::stat st{};\nif (a && link) {}', []),
    # Settings, pictures and processes with a name.
    ('QSettings settings(path, QSettings::IniFormat);', ["QSettings"]),
    ('void f(QSettings& s, QSettings::Format format);', []),
    ('QImage image(pathToQString(name));', ["QImage with a file name"]),
    ('QPixmap pm(fileName, "PNG");', ["QPixmap with a file name"]),
    ('QImage picture;\npicture.load(name);\npicture.save(&buffer, "PNG");', ["QImage::load with a file name"]),
    ('QImage grown(size, QImage::Format_ARGB32); QPixmap pm(w, h); QIcon icon(QPixmap::fromImage(img));', []),
    ('QPixmap logo(":/icons/zorv.png");', []),
    ('QProcess::startDetached(program, {path});', ["QProcess::startDetached"]),
    ('QProcess p;\np.setProgram(viewer);\np.start();', ["QProcess::setProgram"]),
    ('auto* proc = new QProcess(this);\nproc->start(program, args);', ["QProcess::start"]),
    ('QProcess::execute(QStringLiteral("sync"), {}); QTimer t; t.start(interval);', []),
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
