// Any bytes as an archive file: its layout (prefix, entries, directory),
// then a test of every entry through the reader and a delete through the
// writer, which copy what stays.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/zipdll/archive_layout.h"
#include "platform/zipdll/zip_commands.h"
#include "tests/support/os_name.h"

using namespace zorv::zipdll;

namespace {

// Decoding stops here, so that one input does not inflate for long.
constexpr uint64_t kDeclaredLimit = 4u << 20;

void checkLayout(const ArchiveLayout& layout, uint64_t size) {
    // A layout that carries an error promises nothing about its offsets, so only an accepted one
    // is checked.
    if (!layout.error.empty()) return;
    // The offsets must keep the order prefixEnd <= directoryStart <= archiveEnd <= size.
    if (layout.archiveEnd > size || layout.directoryStart > layout.archiveEnd ||
        layout.prefixEnd > layout.directoryStart || layout.shift > layout.directoryStart)
        __builtin_trap();
    // Each entry must lie between the prefix and the directory, with its data start inside its own
    // range. Entries are not compared with each other.
    for (const ArchiveItem& item : layout.items)
        if (item.start < layout.prefixEnd || item.start > item.dataStart ||
            item.dataStart > item.end || item.end > layout.directoryStart)
            __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string archive = (zorv::fuzz::scratch() / "in.zip").string();
    const int fd = memfd_create("archive", MFD_CLOEXEC);
    if (fd < 0) return 0;
    // A short write would leave a layout of other bytes than the input, so such a run ends without
    // a check, after the descriptor is closed.
    const bool written = ::write(fd, data, size) == ssize_t(size);
    const ArchiveLayout layout = written ? readArchiveLayout(fd) : ArchiveLayout{};
    ::close(fd);
    if (!written) return 0;
    checkLayout(layout, size);
    if (!layout.error.empty()) return 0;

    uint64_t declared = 0;
    for (const ArchiveItem& item : layout.items) declared += item.entry.header.uncompressedSize;
    const ZipCallback quiet = [](std::span<const uint8_t>) -> uint32_t { return 0; };
    // Both commands work on a path, so the input goes to disk as well. It is written anew for each
    // input, as the delete below can change the file.
    zorv::fuzz::writeFile(archive, std::string_view(reinterpret_cast<const char*>(data), size));
    // The sum comes from the entry headers. At 4 << 20 (4194304) bytes the test still runs; one
    // byte more skips it, but not the delete.
    if (declared <= kDeclaredLimit) {
        UnzipCmd test;
        test.version = 152;
        test.callback = quiet;
        test.test = 1;
        test.password = "pw";
        test.archive = zorv::test::osPath(archive);
        test.files = {zorv::pathToUtf8("*.*")};
        test.fileCount = 1;
        UnzDllExec(test);
    }
    ZipCmd remove;
    remove.version = 154;
    remove.callback = quiet;
    remove.deleteEntries = 1;
    remove.archive = zorv::test::osPath(archive);
    remove.files = {zorv::pathToUtf8("*1*")};
    remove.fileCount = 1;
    if (ZipDllExec(remove) > 0) {
        // what the writer made reads whole
        const int again = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
        if (again >= 0) {
            const ArchiveLayout after = readArchiveLayout(again);
            ::close(again);
            // A positive result means entries were deleted, so the list must have shrunk: of three
            // entries at most two may remain.
            if (!after.error.empty() || after.items.size() >= layout.items.size()) __builtin_trap();
        }
    }
    return 0;
}
