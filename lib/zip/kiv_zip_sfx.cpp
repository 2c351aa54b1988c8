// Self-extracting programs: a stub, a 256-byte option header and the archive
// with its offsets moved; and the way back.  A conversion writes a temporary
// file beside its target and puts it in place only when its size checks out.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QString>
#include <array>

#include "lib/zip/kiv_paths.h"
#include "lib/zip/kiv_system.h"
#include "lib/zip/kiv_zip_file.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/byte_order.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/os_qt_files.h"
#include "platform/ui/ui_service.h"
#include "platform/zipdll/zip_records.h"

namespace zorv {
namespace {

// "tools.zip" with ".EXE" gives "tools.EXE"; a path without an extension gets it appended.
std::string withExtension(const std::string& path, const std::string& ext) {
    const std::string old = KivExtractFileExt(path);
    return path.substr(0, path.size() - old.size()) + ext;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// An existing folder does not count as a file, so the conversions and EraseFile leave folders
// alone.
bool fileExists(const std::string& path) {
    return !path.empty() && os::access(pathToUtf8(path), F_OK) == 0 && !KivIsDir(path);
}

// A private file beside `target`; "" when none can be made.
std::string tempBeside(const std::string& target) {
    // mkstemp replaces the six X characters and creates the file. Being in the target's folder, it
    // can later be renamed into place without a copy.
    OsPath name = pathToUtf8(target + ".XXXXXX");
    const int fd = os::mkstemp(name);
    if (fd < 0) return {};
    ::close(fd);
    return pathFromUtf8(name);
}

// Puts `temp` at `target` with the usual file mode; false when it cannot.
bool putInPlace(const std::string& temp, const std::string& target) {
    // The mask can only be read by setting another, so it is put back at once. The temporary file
    // was made for its owner alone; with a mask of 022 it gets mode 0644.
    const mode_t mask = umask(022);
    umask(mask);
    const OsPath from = pathToUtf8(temp);
    os::chmod(from, 0666 & ~mask);
    return os::rename(from, pathToUtf8(target)) == 0;
}

// The end of a conversion written to `temp`: on success it takes the place
// of `target` and `source` is erased (to the trash when deletes can be
// undone); else the temporary file goes.  The code, -1 when the move failed.
int32_t replaceByConverted(KivZipFile& zip, int32_t code, const std::string& temp,
                           const std::string& target, const std::string& source) {
    // The rename would replace an existing target for good, so with undo it goes to the trash
    // first.
    if (code == 0 && zip.DeleteCanUndo()) zip.EraseFile(target, true);
    if (code == 0 && !putInPlace(temp, target)) code = -1;
    if (code == 0) {
        // The source is erased after the target is in place, so a failed move leaves it untouched.
        // The object then refers to the new file.
        zip.EraseFile(source, zip.DeleteCanUndo());
        zip.FileName(Value(target));
    } else if (!temp.empty()) {
        os::unlink(pathToUtf8(temp));
    }
    return code;
}

}  // namespace

// Returns 0 when the file is gone, -1 when there was none and 1 when it could not be erased.
int32_t KivZipFile::EraseFile(const std::string& file, bool canUndo) {
    if (!fileExists(file)) return -1;
    if (canUndo) {
        // The trash is made under the data folder, which has to exist first;
        // without it the file would be moved to a "files" folder where the
        // process stands.
        os::create_directories(
            os::fromQtName(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
        OsPath inTrash;
        if (!os::moveToTrash(pathToUtf8(file), inTrash)) return 1;
        // An absolute trash path means success. A relative one means that the file landed under
        // the working folder, so it is moved back and the call counts as failed.
        if (inTrash.bytes().starts_with('/')) return 0;
        os::rename(inTrash, pathToUtf8(file));
        return 1;
    }
    return os::unlink(pathToUtf8(file)) == 0 ? 0 : 1;
}

bool KivZipFile::SearchSFX() {
    // An earlier result or a path already set is used as long as the file is still there.
    if (!sfxFullPath_.empty() && fileExists(sfxFullPath_)) return true;
    std::vector<std::string> places;
    for (const std::string& dir : {KivGetWindowsDir(), KivGetSystemDir()})
        if (!dir.empty()) places.push_back(KivConcatDir(dir, "ZIPSFX.BIN"));
    // the program's folder, never the current directory
    if (QCoreApplication::instance())
        places.push_back(
            KivConcatDir(pathFromQString(QCoreApplication::applicationDirPath()), "ZIPSFX.BIN"));
    for (const auto& p : places)
        if (fileExists(p)) {
            sfxFullPath_ = p;
            return true;
        }
    return false;
}

// Returns -9 when a check before the conversion fails, and after that a logic value telling
// whether it succeeded.
Value KivZipFile::Convert2SFX() {
    ZORV_ROUTINE("KIVZIPFILE:CONVERT2SFX");
    const std::string archive = FileName();
    if (!makingEmptySFX_ && !fileExists(archive)) {
        ShowZipMessage(10102);
        return Value(-9);
    }
    const size_t total = SFXOptions.Caption().size() + SFXOptions.DefaultDir().size() +
                         SFXOptions.CommandLine().size();
    // The header has 256 - 7 = 249 bytes for the texts, and at most 248 are accepted. Each length
    // therefore fits its single byte, and at least one zero byte follows the texts.
    if (total >= 249) {
        ShowZipMessage(
            10801, "\r\nSFXCaption + SFXDefaultDir + SFXCommandLine = " + std::to_string(total));
        return Value(-9);
    }
    if (!SearchSFX()) {
        ShowZipMessage(10802);
        return Value(-9);
    }
    std::array<uint8_t, 256> header{};
    header[0] = 'M';
    header[1] = 'P';
    header[2] = 'U';
    header[3] = SFXOptions.headerFlags();
    header[4] = static_cast<uint8_t>(SFXOptions.Caption().size());
    header[5] = static_cast<uint8_t>(SFXOptions.DefaultDir().size());
    header[6] = static_cast<uint8_t>(SFXOptions.CommandLine().size());
    const std::string texts =
        SFXOptions.Caption() + SFXOptions.DefaultDir() + SFXOptions.CommandLine();
    // The texts stand without separators and are told apart by the three lengths: a caption of 5
    // and a folder of 3 put the folder at byte 12 and the command line at byte 15.
    std::copy(texts.begin(), texts.end(), header.begin() + 7);

    std::string target = archive;
    // For an empty program FileName() is already the .EXE to make, so the name stays as it is.
    if (!makingEmptySFX_) {
        if (upper(KivExtractFileExt(archive)) != ".ZIP") {
            ShowZipMessage(10803);
            return Value(-9);
        }
        target = withExtension(archive, ".EXE");
    }
    const CursorShape previous = KivCursorWait();
    int32_t code = 0;
    const std::string temp = tempBeside(target);
    KivFileBin out(temp);
    if (temp.empty() || out.Create() < 0) code = -1;
    uint32_t stubSize = 0;
    if (code == 0) {
        KivFileBin stub(sfxFullPath_);
        if (stub.Open(0x20) < 0) {
            code = -3;
        } else {
            stubSize = stub.Size();
            if (out.CopyFrom(stub, stubSize) != stubSize) code = -2;
            stub.Close();
        }
    }
    if (code == 0 && out.WriteBlock(header.data(), 256) != 256) code = -2;
    if (code == 0 && makingEmptySFX_) {
        zipdll::EndRecord end;
        end.signature = zipdll::kEndRecordSignature;
        // An empty archive's directory would start right behind stub and header: a stub of 40000
        // bytes gives 40256.
        end.centralDirOffset = stubSize + 256;
        const auto bytes = end.encode();
        if (out.WriteBlock(bytes.data(), bytes.size()) != bytes.size()) code = -2;
        // Closed before the rename. This branch has no source archive to erase, so it ends here
        // without replaceByConverted.
        out.Close();
        if (code == 0 && !putInPlace(temp, target)) code = -1;
        if (code != 0) os::unlink(pathToUtf8(temp));
        ui().setCursor(previous);
        return Value(code == 0);
    }
    uint32_t archiveSize = 0;
    if (code == 0) {
        RecoverScope scope;
        try {
            std::array<uint8_t, zipdll::kEndRecordSize> end{};
            // Called for its effects: it fills `end` and the state fields used below.
            CheckIfLastDisk(end.data(), true);
            KivFileBin& in = *state_.oZipReader;
            in.Seek(0, 0);
            archiveSize = state_.lCentralDirMoved ? state_.nFileLength : state_.nZipEnd;
            // With lCentralDirMoved set, the file is copied whole and its offsets stay unchanged.
            // Otherwise the data before the directory is copied first, which leaves the reader
            // where RWCentralDir has to start.
            if (state_.lCentralDirMoved) {
                if (out.CopyFrom(in, state_.nFileLength) != state_.nFileLength) code = -2;
            } else {
                const uint32_t dirOffset = readLe32(end.data() + 16);
                if (out.CopyFrom(in, dirOffset) != dirOffset)
                    code = -2;
                else
                    code = RWCentralDir(out, end.data(), static_cast<int32_t>(stubSize + 256));
            }
            in.Close();
        } catch (const KivZipFileError&) {
            code = -3;
        }
    }
    const uint32_t targetSize = out.Size();
    out.Close();
    // A last check before anything is replaced: 40000 + 256 + 1000 must give a file of 41256
    // bytes, otherwise the temporary file is dropped.
    if (code == 0 && targetSize != stubSize + 256 + archiveSize) code = -9;
    code = replaceByConverted(*this, code, temp, target, archive);
    ui().setCursor(previous);
    return Value(code == 0);
}

// Undoes Convert2SFX by leaving out everything before nSFXOffset. Failed checks return -3 or -9, a
// conversion that was tried returns a logic value.
Value KivZipFile::Convert2ZIP() {
    ZORV_ROUTINE("KIVZIPFILE:CONVERT2ZIP");
    const std::string program = FileName();
    if (!fileExists(program)) {
        ShowZipMessage(10901);
        return Value(-3);
    }
    if (KivExtractFileExt(program) != ".EXE") {
        ShowZipMessage(10902);
        return Value(-3);
    }
    // An offset of 0 means that nothing stands before the archive, so there is no stub to take
    // off.
    if (state_.nSFXOffset == 0) {
        ShowZipMessage(10903);
        return Value(-9);
    }
    const CursorShape previous = KivCursorWait();
    const std::string target = withExtension(program, ".ZIP");
    const std::string temp = tempBeside(target);
    KivFileBin out(temp);
    int32_t code = (temp.empty() || out.Create() < 0) ? -1 : 0;
    const uint32_t offset = state_.nSFXOffset;
    uint32_t archiveSize = 0;
    if (code == 0) {
        RecoverScope scope;
        try {
            std::array<uint8_t, zipdll::kEndRecordSize> end{};
            CheckIfLastDisk(end.data(), true);
            KivFileBin& in = *state_.oZipReader;
            // Starts the copy at the archive itself, past stub and option header.
            if (in.Seek(static_cast<int32_t>(offset), 0) != offset || in.Error()) raise(11043);
            archiveSize = state_.lCentralDirMoved ? state_.nFileLength : state_.nZipEnd;
            if (state_.lCentralDirMoved) {
                const uint32_t n = state_.nFileLength - offset;
                if (out.CopyFrom(in, n) != n) code = -2;
            } else {
                // The directory offset counts from the start of the program: 50000 with an archive
                // at 40256 leaves 9744 bytes of local data.
                const uint32_t n = readLe32(end.data() + 16) - offset;
                if (out.CopyFrom(in, n) != n)
                    code = -2;
                else
                    code = RWCentralDir(out, end.data(), -static_cast<int32_t>(offset));
            }
            in.Close();
        } catch (const KivZipFileError&) {
            code = -3;
        }
    }
    const uint32_t targetSize = out.Size();
    out.Close();
    // archiveSize still includes the part before the archive, so `offset` is taken off before the
    // sizes are compared.
    if (code == 0 && targetSize != archiveSize - offset) code = -9;
    // Called after a failure too, since it also removes the temporary file.
    code = replaceByConverted(*this, code, temp, target, program);
    ui().setCursor(previous);
    return Value(code == 0);
}

}  // namespace zorv
