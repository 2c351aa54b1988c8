// Adding, extracting, deleting and copying: the operations of the archive
// object that fill a command record and hand it to the backends.

#include <unistd.h>

#include <array>

#include "lib/zip/kiv_callback_record.h"
#include "lib/zip/kiv_message_boxes.h"
#include "lib/zip/kiv_paths.h"
#include "lib/zip/kiv_private_temp_dir.h"
#include "lib/zip/kiv_system.h"
#include "lib/zip/kiv_zcallback.h"
#include "lib/zip/kiv_zip_file.h"
#include "lib/zip/kiv_zip_owner.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/byte_order.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/zipdll/backend_report.h"
#include "platform/zipdll/zip_dll_version.h"
#include "platform/zipdll/zip_records.h"

namespace zorv {
namespace {

// KivArray counts from 1. An element that is not a string becomes an empty name, so the result
// keeps the length and positions of the array.
std::vector<std::string> namesOf(KivArray& files) {
    std::vector<std::string> out;
    for (uint32_t i = 1; i <= files.Len(); ++i) {
        const Value v = files.Get(i);
        out.push_back(v.isString() ? v.asString() : std::string());
    }
    return out;
}

// Files to add, or entry masks (the backend turns these back to match the
// listed names), as the file system spells them.
std::vector<OsPath> pathsOf(KivArray& files) {
    std::vector<OsPath> out;
    for (const std::string& name : namesOf(files)) out.push_back(pathToUtf8(name));
    return out;
}

std::string upperExtension(const std::string& path) {
    std::string ext = KivExtractFileExt(path);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a char above 127 can have.
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace

// Records a failure, shows it in a box unless unattended, and tells the owner in either case. The
// raised counter is what makes Extract return FALSE.
void KivZipFile::showFailure(int32_t code, const std::string& text) {
    ++reports_;
    errCode_ = code;
    message_ = text;
    if (!unattended_) KivMessageStop(Value(text), Value(boxCaption_));
    tellMessage(text);
}

// The backend's failures reach the owner through the callback; they become
// ErrCode and Message as well.
void KivZipFile::watchFailures(zipdll::ZipCallback& callback) {
    // The earlier callback is moved into the new one and called from it, so this must run after
    // SetZipParams, which would otherwise replace the wrapper.
    callback = [this, next = std::move(callback)](std::span<const uint8_t> record) {
        const auto code =
            static_cast<int32_t>(kivRecordField(record, KivCallbackRecord::ErrorCode));
        // Other actions, and messages with code 0, pass through without touching the stored error.
        if (kivRecordField(record, KivCallbackRecord::ActionCode) == KIV_CB_MESSAGE && code != 0) {
            std::string text =
                KivStripJunkFromString(kivRecordText(record, KivCallbackRecord::Text));
            while (!text.empty() && text.back() == ' ') text.pop_back();
            ++reports_;
            errCode_ = code;
            message_ = std::move(text);
        }
        // The record goes on to the earlier callback whether or not it was a failure, and that
        // callback's answer is what the backend gets.
        return next ? next(record) : 0;
    };
}

// Fills a record with defaults, then with the object's settings and AddOptions. The caller adds
// files, count and temporary folder afterwards; Delete also relies on this order to switch off add
// options again.
KivZipFile& KivZipFile::SetZipParams(zipdll::ZipCmd& r, const std::string& archive) {
    r.version = zipdll::kZipDllVersion;
    r.handle = kivOwnerHandle(owner_);
    r.word0 = 0;
    r.word56 = 1;
    r.callback = [](std::span<const uint8_t> record) { return KivZCallback(record); };
    r.password.reset();
    r.encrypt = r.word104 = r.word64 = r.system = r.word36 = r.word40 = r.word48 = 0;
    r.level = compressionLevel_;
    r.word68 = 0;
    r.add = 1;
    r.deleteEntries = 0;
    r.trace = trace_;
    r.verbose = verbose_;
    // Tracing brings verbose output with it, even when verbose itself is off.
    if (trace_ && !verbose_) r.verbose = 1;
    r.forceDos = AddOptions.ForceDos();
    r.zipTime = AddOptions.ZipTime();
    r.move = AddOptions.Move();
    r.freshen = AddOptions.Freshen();
    r.update = AddOptions.Update();
    // The two modes exclude each other, and update wins when both options are set.
    if (AddOptions.Freshen() && AddOptions.Update()) r.freshen = 0;
    if (!password_.empty()) {
        r.password = password_;
        r.encrypt = 1;
    }
    r.recurse = AddOptions.RecurseDirs();
    r.system = AddOptions.System();
    // The record's flags have the opposite sense of the options: SeparateDirs on gives
    // noDirEntries 0, and DirNames on gives junkDirNames 0.
    r.noDirEntries = AddOptions.SeparateDirs() ? 0 : 1;
    r.junkDirNames = AddOptions.DirNames() ? 0 : 1;
    r.archive = pathToUtf8(archive);
    return *this;
}

// The counterpart for extraction, taking its modes from ExtractOptions. `archive` may be a joined
// temporary file rather than FileName().
KivZipFile& KivZipFile::SetUnZipParams(zipdll::UnzipCmd& r, const std::string& archive) {
    r.version = zipdll::kUnzDllVersion;
    r.handle = kivOwnerHandle(owner_);
    r.word0 = 0;
    r.word40 = 1;
    r.callback = [](std::span<const uint8_t> record) { return KivZCallback(record); };
    r.trace = trace_;
    r.verbose = verbose_;
    if (trace_ && !verbose_) r.verbose = 1;
    r.password.reset();
    r.word32 = r.word36 = 0;
    r.word144 = 7;
    r.dirNames = ExtractOptions.DirNames();
    r.overwrite = ExtractOptions.OverWrite();
    r.freshen = ExtractOptions.Freshen();
    r.update = ExtractOptions.Update();
    // As in SetZipParams, update wins over freshen.
    if (ExtractOptions.Freshen() && ExtractOptions.Update()) r.freshen = 0;
    r.test = ExtractOptions.Test();
    r.archive = pathToUtf8(archive);
    if (!password_.empty()) r.password = password_;
    return *this;
}

// TRUE means that the command was carried through to its end, not that files were added;
// FilesOperated holds that number. The early refusals leave the file list as it is, while a
// finished run clears it.
bool KivZipFile::Add() {
    ZORV_ROUTINE("KIVZIPFILE:ADD");
    state_.FilesOperated = 0;
    if (filesArg_->Len() == 0) {
        ShowZipMessage(10301);
        return false;
    }
    if (Processing() || !owner_) return false;
    if (FileName().empty()) {
        showNoArchive();
        return false;
    }
    if (password_.size() > zipdll::kMaxPassword) {
        tellMessage("Error - the password is longer than 256 characters");
        return false;
    }
    const std::string archive = FileName();
    // A file of zero bytes is no archive, so it is removed and the add starts a new one.
    if (zipSpec_->Exists() && zipSpec_->Size() == 0) os::unlink(pathToUtf8(archive));
    if (AddOptions.DiskSpan() || AddOptions.DiskSpanErase()) {
        // Freshen and update compare with entries already in an archive, whereas a spanned add
        // builds its archive from nothing.
        if (AddOptions.Freshen() || AddOptions.Update()) {
            ShowZipMessage(10303);
            return false;
        }
        if (upperExtension(archive) == ".EXE") {
            ShowZipMessage(11041);
            return false;
        }
    }
    // A spanned add has the backend write an ordinary archive in a private
    // folder first, then lays it out as a set; the folder goes on every path.
    const bool spanned = AddOptions.DiskSpan() || AddOptions.DiskSpanErase();
    KivPrivateTempDir spanDir;
    std::string target = archive;
    if (spanned) {
        // From here on `target` is the temporary name for a spanned add, while `archive` stays the
        // name the user knows. Without spanning both are the same.
        if (!spanDir.Create(tempDir_) || !KivGetTempFile(target, "zip", spanDir.Path())) {
            ShowZipMessage(11027);
            return false;
        }
        os::unlink(pathToUtf8(target));
        if (verbose_) tellMessage("Temporary ZipFile: " + target);
    }
    // Set after the last check that returns early, so those exits need not reset it.
    state_.ZipBusy = true;
    // A new .EXE archive first gets its stub and an empty archive behind it, so that the backend
    // then adds to an existing file. The flag tells Convert2SFX that there is no .ZIP to convert.
    if (upperExtension(archive) == ".EXE" && state_.nSFXOffset == 0 && !zipSpec_->Exists()) {
        makingEmptySFX_ = true;
        Convert2SFX();
        makingEmptySFX_ = false;
    }
    {
        RecoverScope scope;
        try {
            zipdll::ZipCmd record;
            SetZipParams(record, target);
            watchFailures(record.callback);
            record.word212 = 7;
            // A spanned move deletes its sources only once the set is
            // written and closed; a failed set keeps them all.
            std::vector<zipdll::MovedSource> moved;
            if (spanned) {
                record.tempDir = pathToUtf8(spanDir.Path());
                // Keeps the set's own file and the temporary folder out of the add when a file
                // mask would cover them.
                record.exclude = {pathToUtf8(archive), pathToUtf8(spanDir.Path())};
                record.sourcesToDelete = &moved;
                record.shownArchive = archive;
            } else if (!tempDir_.empty()) {
                record.tempDir = pathToUtf8(tempDir_);
            }
            record.files = pathsOf(*filesArg_);
            record.fileCount = static_cast<uint32_t>(record.files.size());
            state_.FilesOperated = zipdll::ZipDllExec(record);
            // The set is laid out only when the backend packed something. A failed layout sets the
            // count to 0, which also skips the update of the contents below.
            if (spanned && state_.FilesOperated > 0) {
                if (WriteSpan(target, archive) != 0) {
                    state_.FilesOperated = 0;
                } else {
                    // A source that stays was not moved.
                    state_.FilesOperated -=
                        std::min(state_.FilesOperated, zipdll::RemoveSources(record, moved));
                }
            }
        } catch (const KivZipFileError&) {
            ShowZipMessage(10101);
        }
        spanDir.Remove();
    }
    filesArg_->Clear();
    state_.ZipBusy = false;
    if (state_.FilesOperated > 0) UpdateContents();
    return true;
}

// Success is judged by the report counter and not by FilesOperated, so an extraction that matches
// no file and reports nothing still returns TRUE.
bool KivZipFile::Extract() {
    ZORV_ROUTINE("KIVZIPFILE:EXTRACT");
    state_.FilesOperated = 0;
    // Taken before any work, so a failure reported later in this call shows up as a difference at
    // the end.
    const uint32_t reportsBefore = reports_;
    if (filesArg_->Len() == 0 || Processing() || !owner_) return false;
    if (!zipSpec_ || !zipSpec_->Exists()) {
        showNoArchive();
        return false;
    }
    state_.ZipBusy = true;
    // The last volume of a set is joined into a private folder first.
    std::string chosen = FileName();
    KivPrivateTempDir joinedDir;
    if (state_.nLastDisk != 0) {
        std::string folder = tempDir_;
        if (folder.empty() && !KivGetTempPath(folder)) folder = "/tmp/";
        // The trailing separator makes ReadSpan treat the path as a folder and create a new file
        // in it.
        if (folder.back() != '/' && folder.back() != '\\') folder += '/';
        state_.ZipBusy = false;  // the joiner reads; its prompts are those of reading
        const int32_t joined = ReadSpan(FileName(), folder);
        state_.ZipBusy = true;
        if (joined != 0) {
            state_.ZipBusy = false;
            return false;
        }
        // ReadSpan has replaced the folder in this variable with the full path of the joined
        // archive.
        chosen = folder;
        // ReadSpan let go of its private folder on success, so this object takes over its removal.
        joinedDir.Adopt(KivExtractFilePath(chosen));
    }
    // A folder named but not there (never made, gone or replaced since the
    // check) stops the extraction: nothing goes to the current folder instead.
    if (!extractDir_.empty() &&
        (!KivIsDir(extractDir_) || os::chdir(pathToUtf8(extractDir_)) != 0)) {
        showFailure(zipdll::kErrWrite, "Error - cannot enter " + extractDir_);
        state_.ZipBusy = false;
        return false;
    }
    {
        RecoverScope scope;
        try {
            zipdll::UnzipCmd record;
            SetUnZipParams(record, chosen);
            watchFailures(record.callback);
            // Messages then name the archive the user chose, even when a joined temporary file is
            // read.
            record.shownArchive = FileName();
            record.listNames = [this](const std::vector<zipdll::DirectoryEntry>& entries) {
                return listedNames(entries);
            };
            record.files = pathsOf(*filesArg_);
            record.fileCount = static_cast<uint32_t>(record.files.size());
            state_.FilesOperated = zipdll::UnzDllExec(record);
        } catch (const KivZipFileError&) {
            ShowZipMessage(10501);
        }
    }
    // Placed after the try block, so the joined copy goes after a caught error too.
    joinedDir.Remove();
    filesArg_->Clear();
    state_.ZipBusy = false;
    // Whatever stopped it or failed on the way was reported.
    return reports_ == reportsBefore;
}

// Runs the add backend with the delete flag set. As with Add, TRUE does not tell whether an entry
// was deleted; FilesOperated does.
bool KivZipFile::Delete() {
    ZORV_ROUTINE("KIVZIPFILE:DELETE");
    state_.FilesOperated = 0;
    if (filesArg_->Len() == 0) {
        ShowZipMessage(10401);
        return false;
    }
    if (Processing() || !owner_) return false;
    if (!zipSpec_ || !zipSpec_->Exists()) {
        showNoArchive();
        return false;
    }
    state_.ZipBusy = true;
    {
        RecoverScope scope;
        try {
            zipdll::ZipCmd record;
            SetZipParams(record, FileName());
            watchFailures(record.callback);
            record.deleteEntries = 1;
            // Clears what SetZipParams took over from AddOptions and the password, so a delete
            // does not also add, move or encrypt.
            record.add = record.junkDirNames = record.move = record.freshen = record.update =
                record.recurse = record.encrypt = 0;
            record.word212 = 7;
            if (!tempDir_.empty()) record.tempDir = pathToUtf8(tempDir_);
            record.listNames = [this](const std::vector<zipdll::DirectoryEntry>& entries) {
                return listedNames(entries);
            };
            record.files = pathsOf(*filesArg_);
            record.fileCount = static_cast<uint32_t>(record.files.size());
            state_.FilesOperated = zipdll::ZipDllExec(record);
        } catch (const KivZipFileError&) {
            ShowZipMessage(10101);
        }
    }
    filesArg_->Clear();
    state_.ZipBusy = false;
    // The directory is read again only when the archive has changed.
    if (state_.FilesOperated > 0) UpdateContents();
    return true;
}

bool KivZipFile::Copy(const FileSpec& target) {
    return zipSpec_ && zipSpec_->Copy(target.FullPath());
}

// Copies the central directory and end record while adding `shift` to the offsets. The reader must
// stand at the first directory header and `out` at the new place of the directory. `endRecord` is
// changed in place. Returns 0, or -2 for an error of the zip engine.
int32_t KivZipFile::RWCentralDir(KivFileBin& out, uint8_t* endRecord, int32_t shift) {
    ZORV_ROUTINE("KIVZIPFILE:__RWCENTRALDIR");
    RecoverScope scope;
    try {
        KivFileBin& in = *state_.oZipReader;
        const uint16_t count = static_cast<uint16_t>(endRecord[10] | endRecord[11] << 8);
        std::array<uint8_t, zipdll::kCentralHeaderSize> h{};
        for (uint32_t i = 0; i < count; ++i) {
            if (in.ReadBlock(h.data(), h.size()) != h.size()) raise(11013);
            if (readLe32(h.data()) != zipdll::kCentralHeaderSignature) raise(11015);
            // The addition is unsigned, so a negative shift works by wrapping: offset 5000 with
            // shift -4096 gives 904.
            writeLe32(h.data() + 42, readLe32(h.data() + 42) + static_cast<uint32_t>(shift));
            if (out.WriteBlock(h.data(), h.size()) != h.size()) raise(11029);
            // Name, extra field and comment follow the fixed header and are copied as one run:
            // lengths 8, 0 and 5 make 13 bytes.
            const uint32_t restLen = (uint32_t{h[28]} | uint32_t{h[29]} << 8) +
                                     (uint32_t{h[30]} | uint32_t{h[31]} << 8) +
                                     (uint32_t{h[32]} | uint32_t{h[33]} << 8);
            if (out.CopyFrom(in, restLen) != restLen) raise(11042);
        }
        // The input's own end record is stepped over because the patched one is written in its
        // place. The reader then stands at the archive comment.
        const uint32_t before = in.Tell();
        if (in.Seek(static_cast<int32_t>(zipdll::kEndRecordSize), 1) !=
                before + zipdll::kEndRecordSize ||
            in.Error())
            raise(11043);
        writeLe32(endRecord + 16, readLe32(endRecord + 16) + static_cast<uint32_t>(shift));
        if (out.WriteBlock(endRecord, zipdll::kEndRecordSize) != zipdll::kEndRecordSize)
            raise(11030);
        const uint32_t comment = uint32_t{endRecord[20]} | uint32_t{endRecord[21]} << 8;
        if (out.CopyFrom(in, comment) != comment) raise(11044);
    } catch (const KivZipFileError&) {
        return -2;
    }
    return 0;
}

}  // namespace zorv
