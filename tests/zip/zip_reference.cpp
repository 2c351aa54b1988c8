/*
 * Lists a zip archive through Python's zipfile module, giving tests a second reader's view of it.
 * referenceListing passes the embedded script to runPython; the script writes one tab-separated
 * line of twelve fields per entry into a file under tempDir(), which is then parsed back in the
 * same field order. Names and comments travel as hex, so a tab or line break inside them cannot
 * split a record. A failed run gives an empty list, as does an archive without entries.
 */
#include "zip_reference.h"

#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/os/process.h"
#include "tests/support/zorv_test.h"

namespace zorv::test {
namespace {

// Names are written as hex of their Windows-1252 bytes; the code-page rule
// is worked out here from what zipfile reports, independently of the engine.
const char* kDump = R"PY(
import sys, zipfile
def ansi(raw, host, flags):
    if flags & 0x800 or host == 3:
        try:
            return raw.decode('utf-8').encode('cp1252', 'replace')
        except UnicodeDecodeError:
            pass
    if host in (0, 6):
        return b''.join(bytes([c]) if c < 128 else bytes([c]).decode('cp850').encode('cp1252', 'replace') for c in raw)
    return raw
with zipfile.ZipFile(sys.argv[1]) as z, open(sys.argv[2], 'w') as out:
    for i in z.infolist():
        raw = i.orig_filename.encode('utf-8' if i.flag_bits & 0x800 else 'cp437')
        name = ansi(raw, i.create_system, i.flag_bits).replace(b'/', b'\\')
        comment = ansi(i.comment, i.create_system, i.flag_bits)
        y, mo, d, h, mi, s = i.date_time
        dt = ((y - 1980) << 25) | (mo << 21) | (d << 16) | (h << 11) | (mi << 5) | (s // 2)
        ratio = int((1 - i.compress_size / max(i.file_size, 1)) * 100)
        out.write('\t'.join([name.hex(), comment.hex()] + [str(v) for v in (
            i.extract_version, i.flag_bits, i.compress_type, dt, i.CRC, i.compress_size, i.file_size,
            i.external_attr, i.internal_attr, ratio)]) + '\n')
)PY";

}  // namespace

// With -c, Python puts args[0] in sys.argv[1]. True needs a start, an end within the bound and
// exit code 0.
bool runPython(const std::string& script, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"python3", "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    Process p;
    if (!p.start(argv)) return false;
    // Only a bound against a tool that never ends; the work takes well under a second.
    if (p.waitFor(std::chrono::minutes(5)) != Process::WaitResult::Ended) return false;
    return p.exitCode() == 0;
}

std::vector<ReferenceEntry> referenceListing(const std::filesystem::path& archive) {
    const std::filesystem::path out = tempDir() / "reference.txt";
    std::vector<ReferenceEntry> entries;
    if (!runPython(kDump, {archive.string(), out.string()})) return entries;
    std::ifstream in(out);
    std::string line;
    // Two digits make one byte: "41e9" becomes 0x41, 0xE9.
    const auto unhex = [](const std::string& h) {
        std::string s;
        for (size_t i = 0; i + 1 < h.size(); i += 2)
            s += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
        return s;
    };
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string item;
        while (std::getline(ss, item, '\t')) f.push_back(item);
        if (f.size() == 1) f.emplace_back();
        // Guards the indexes up to f[11]. An empty comment still counts as a field, since "41",
        // tab, tab, "20" splits into three.
        if (f.size() < 12) continue;
        ReferenceEntry e;
        e.name = unhex(f[0]);
        e.comment = unhex(f[1]);
        e.version = static_cast<uint16_t>(std::stoul(f[2]));
        e.flag = static_cast<uint16_t>(std::stoul(f[3]));
        e.method = static_cast<uint16_t>(std::stoul(f[4]));
        // Packed by the script: years count from 1980 and seconds are halved, so 31 becomes 15.
        e.dateTime = static_cast<uint32_t>(std::stoul(f[5]));
        e.crc = static_cast<uint32_t>(std::stoul(f[6]));
        e.compressed = static_cast<uint32_t>(std::stoul(f[7]));
        e.uncompressed = static_cast<uint32_t>(std::stoul(f[8]));
        e.external = static_cast<uint32_t>(std::stoul(f[9]));
        e.internal = static_cast<uint16_t>(std::stoul(f[10]));
        // Signed, because an entry can grow: 15 bytes stored for 10 gives -50.
        e.ratio = std::stoi(f[11]);
        entries.push_back(e);
    }
    return entries;
}

}  // namespace zorv::test
