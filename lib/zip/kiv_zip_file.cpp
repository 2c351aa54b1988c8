#include "lib/zip/kiv_zip_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <map>

#include "lib/zip/kiv_format.h"
#include "lib/zip/kiv_message_boxes.h"
#include "lib/zip/kiv_paths.h"
#include "lib/zip/kiv_string_table.h"
#include "lib/zip/kiv_system.h"
#include "lib/zip/kiv_zip_dir_entry.h"
#include "lib/zip/kiv_zip_owner.h"
#include "platform/dbf/code_page.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/cp1252.h"
#include "platform/settings/settings.h"
#include "platform/ui/ui_service.h"
#include "platform/volumes/volume_service.h"
#include "platform/zipdll/central_directory.h"
#include "platform/zipdll/split_volume_names.h"
#include "platform/zipdll/zip_dll_version.h"
#include "platform/zipdll/zip_records.h"

namespace zorv {
namespace {

using zipdll::EndRecord;
using zipdll::kEndRecordSize;

const Symbol& symAuto() {
    static const Symbol s("AUTO");
    return s;
}
const Symbol& symNone() {
    static const Symbol s("NONE");
    return s;
}
const Symbol& symOem() {
    static const Symbol s("OEM");
    return s;
}

// The OEM code page: [Zip] OemCodePage, else 850.
const zorv::CodePage& oemCodePage() {
    static std::map<int, zorv::CodePage> cache;
    const std::string setting = Settings::instance().value("Zip", "OemCodePage");
    int number = setting.empty() ? 850 : std::atoi(setting.c_str());
    if (number <= 0) number = 850;
    auto it = cache.find(number);
    if (it == cache.end()) it = cache.emplace(number, zorv::CodePage::fromNumber(number)).first;
    return it->second;
}

// Zero bytes end a comment.
std::string untilZero(std::string text) {
    const size_t z = text.find('\0');
    if (z != std::string::npos) text.resize(z);
    return text;
}

}  // namespace

std::shared_ptr<KivZipFile> KivZipFile::create(const Value& file, const Value& owner) {
    struct Made : KivZipFile {};
    auto zip = std::make_shared<Made>();
    zip->init(file.isString() ? std::optional<FileSpec>(FileSpec(file.asString())) : FileSpec(),
              owner);
    return zip;
}

std::shared_ptr<KivZipFile> KivZipFile::create(const FileSpec& file, const Value& owner) {
    struct Made : KivZipFile {};
    auto zip = std::make_shared<Made>();
    zip->init(file, owner);
    return zip;
}

void KivZipFile::init(std::optional<FileSpec> file, const Value& owner) {
    zipSpec_ = std::move(file);
    contents_ = std::make_shared<KivArray>();
    filesArg_ = std::make_shared<KivArray>();
    CompressionLevel(Value(9));
    CodePage(Value(symAuto()));
    Owner(owner);
    minFreeVolumeSize_ = 65536;
    state_.lSpanned = false;
    boxCaption_ = "KivZipFile";
    state_.cRawComment.clear();
    spanTable_ = std::make_shared<KivArray>();
    UpdateContents();
}

// Properties ----------------------------------------------------------------

std::string KivZipFile::FileName() const {
    return zipSpec_ && !zipSpec_->path().empty() ? zipSpec_->FullPath() : std::string();
}

std::string KivZipFile::FileName(const Value& file) {
    if (!file.isString()) return FileName();
    return FileName(FileSpec(file.asString()));
}

std::string KivZipFile::FileName(const FileSpec& file) {
    zipSpec_ = file;
    UpdateContents();
    return FileName();
}

WindowPtr KivZipFile::Owner(const Value& owner) {
    if (WindowPtr window = asWindow(owner)) owner_ = std::move(window);
    return owner_;
}

std::shared_ptr<KivArray> KivZipFile::FilesArg(const Value& files) {
    if (auto array = files.as<KivArray>()) filesArg_ = std::move(array);
    return filesArg_;
}

std::string KivZipFile::ExtractDir(const Value& dir) {
    if (dir.isString()) extractDir_ = dir.asString();
    return extractDir_;
}

std::string KivZipFile::SFXFullPath(const Value& path) {
    if (path.isString() && FileSpec(path.asString()).Exists()) sfxFullPath_ = path.asString();
    return sfxFullPath_;
}

Symbol KivZipFile::CodePage(const Value& symbol) {
    if (symbol.isSymbol()) {
        const Symbol s = symbol.asSymbol();
        if (s == symAuto() || s == symNone() || s == symOem()) codePage_ = s;
    }
    return codePage_;
}

uint16_t KivZipFile::CompressionLevel(const Value& level) {
    if (level.isNumber()) {
        const double n = level.asNumber();
        compressionLevel_ = n < 0 ? 0 : n > 9 ? 9 : static_cast<uint16_t>(n);
    }
    return compressionLevel_;
}

bool KivZipFile::Trace(const Value& on) {
    if (on.isLogic()) trace_ = on.asLogic();
    return trace_;
}

bool KivZipFile::Verbose(const Value& on) {
    if (on.isLogic()) verbose_ = on.asLogic();
    return verbose_;
}

std::string KivZipFile::ZipComment() const {
    return convertEntryText(state_.cRawComment, lastFlags_);
}

uint32_t KivZipFile::ZipDLLVersion() const {
    return zipdll::GetZipDllVersion();
}
uint32_t KivZipFile::UnZipDLLVersion() const {
    return zipdll::GetUnzDllVersion();
}

// Messages ------------------------------------------------------------------

std::string KivZipFile::LoadZipStr(int32_t id, const std::string& fallback) const {
    std::string text = KivLoadStr(id);
    return text.empty() ? fallback : text;
}

void KivZipFile::tellMessage(const std::string& text) {
    if (auto* target = kivOwnerAs<KivZipMessageOwner>(owner_)) target->OnKivZipMessage(0, text);
}

void KivZipFile::tellDirUpdate() {
    if (auto* target = kivOwnerAs<KivZipDirUpdateOwner>(owner_)) target->OnKivZipDirUpdate();
}

KivZipFile& KivZipFile::ShowZipMessage(int32_t id, const std::string& extra) {
    const std::string fallback =
        "No String Table bound to executable\r\nMissing String ID is: " + std::to_string(id);
    const std::string text = LoadZipStr(id, fallback) + extra;
    ++reports_;
    message_ = text;
    errCode_ = id;
    if (!unattended_) KivMessageStop(Value(text), Value(boxCaption_));
    tellMessage(text);
    return *this;
}

// The refusal of an operation that has no archive: when the listing failed
// (and so dropped the archive), its own message again; else 10102.
void KivZipFile::showNoArchive() {
    if (listingErrCode_ == 0) {
        ShowZipMessage(10102);
        return;
    }
    ++reports_;
    errCode_ = listingErrCode_;
    message_ = listingMessage_;
    if (!unattended_) KivMessageStop(Value(message_), Value(boxCaption_));
    tellMessage(message_);
}

KivZipFile& KivZipFile::ShowExceptionError(const KivZipFileError& error) {
    if (error.lDisplayMsg() && !unattended_)
        KivMessageStop(Value(error.description()), Value(boxCaption_));
    tellMessage(error.description());
    ++reports_;
    errCode_ = error.nResident();
    message_ = error.description();
    return *this;
}

void KivZipFile::raise(int32_t number, const Value& argument) {
    if (!RecoverScope::active()) raisedOutside_ = true;
    KivZipFileError(shared_from_this(), number, argument).Raise();
}

// Code pages ----------------------------------------------------------------

bool KivZipFile::convertsCodePage(uint8_t host, uint8_t madeBy) const {
    return (codePage_ == symAuto() && (host == 0 || host == 6)) ||
           (codePage_ == symOem() && (host == 11 || madeBy == 50));
}

std::string KivZipFile::ConvertCodePage(const std::string& text) const {
    if (!convertsCodePage(hostVersionNo_, madeByVersion_)) return text;
    return oemToAnsi(text);
}

std::string KivZipFile::oemToAnsi(const std::string& text) {
    const zorv::CodePage& oem = oemCodePage();
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 128)
            out += c;
        else
            out += oem.toAnsi(std::string_view(&c, 1));
    }
    return out;
}

std::string KivZipFile::convertEntryText(const std::string& raw, uint16_t flags) const {
    const bool utf8 = (flags & zipdll::kUtf8Flag) != 0 || hostVersionNo_ == zipdll::kHostUnix;
    if (utf8 && zipdll::validUtf8(raw)) return utf8ToAnsi(raw);
    return ConvertCodePage(raw);
}

std::vector<std::string> KivZipFile::listedNames(
    const std::vector<zipdll::DirectoryEntry>& entries) const {
    // Where a name made on Unix holds a "" of its own, separators list as
    // "/", so that such a name never reads as one whose "/" separates.
    const bool slashes = std::any_of(entries.begin(), entries.end(), [](const auto& e) {
        return e.header.hostSystem == zipdll::kHostUnix && e.name.find('\\') != std::string::npos;
    });
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const auto& e : entries) {
        const auto& h = e.header;
        const bool unixName = h.hostSystem == zipdll::kHostUnix;
        const bool converts = convertsCodePage(h.hostSystem, h.madeByVersion);
        // A name as its bytes tell: a byte that is not UTF-8 stays a kept
        // byte, also under a UTF-8 flag that it does not live up to.
        std::string name =
            (h.flags & zipdll::kUtf8Flag) || (unixName && (zipdll::validUtf8(e.name) || !converts))
                ? pathFromUtf8(e.name)
            : converts ? oemToAnsi(e.name)
                       : e.name;
        if (!slashes)
            std::replace(name.begin(), name.end(), '/', '\\');
        else if (!unixName)
            std::replace(name.begin(), name.end(), '\\', '/');
        names.push_back(std::move(name));
    }
    return names;
}

// Listing -------------------------------------------------------------------

KivZipFile& KivZipFile::UpdateContents() {
    ZORV_ROUTINE("KIVZIPFILE:UPDATECONTENTS");
    if (Processing()) return *this;
    contents_ = std::make_shared<KivArray>();
    listingErrCode_ = 0;
    listingMessage_.clear();
    if (!zipSpec_) return *this;
    State& s = state_;
    s.nFileLength = 0;
    s.nCentralDirPos = 0;
    s.nSFXOffset = 0;
    s.cRawComment.clear();
    s.lSpanned = false;
    s.cZipPath = FileName();
    if (s.cZipPath.empty() || !zipSpec_->Exists() || zipSpec_->Size() == 0) {
        tellDirUpdate();
        return *this;
    }

    bool failed = false;
    uint32_t recordedOffset = 0;
    // The entries as read (comments converted); named once all are read.
    std::vector<std::array<uint8_t, zipdll::kCentralHeaderSize>> headers;
    std::vector<zipdll::DirectoryEntry> read;
    const CursorShape previous = KivCursorWait();
    {
        RecoverScope scope;
        try {
            s.oZipReader = std::make_unique<KivFileBin>(s.cZipPath);
            s.cDriveRoot = volumes().driveRoot(s.cZipPath);
            if (s.cDriveRoot.empty()) s.cDriveRoot = KivExtractFileDrive(s.cZipPath) + "\\";
            if (!IsDiskPresent()) raise(11004, Value(s.cDriveRoot));

            std::array<uint8_t, kEndRecordSize> bytes{};
            CheckIfLastDisk(bytes.data(), true);
            const EndRecord end = EndRecord::decode(bytes);
            recordedOffset = end.centralDirOffset;
            s.nLastDisk = end.thisDisk;
            s.nCurrentDisk = end.thisDisk;
            if (s.nLastDisk > 0) s.lSpanned = true;

            int64_t start = 0;
            if (end.thisDisk != end.centralDirDisk) {
                GetNewDisk(end.centralDirDisk);
                s.nZipEnd = s.oZipReader->Size();
                start = end.centralDirOffset;
            } else {
                // Where the directory must end for the record (or the 64-bit record in
                // front of it) to follow it; counted from the record itself, so that a
                // comment cut short by the file's end misleads nothing.
                start = int64_t{s.nCentralDirEnd} - end.centralDirSize;
            }
            if (start < 0) raise(10201);
            s.nCentralDirPos = static_cast<uint32_t>(start);
            s.nSFXOffset = s.nZipEnd;
            s.lCentralDirMoved = s.nCentralDirPos != end.centralDirOffset;
            if (s.lCentralDirMoved) ShowZipMessage(10203);

            KivFileBin* reader = s.oZipReader.get();
            if (s.nCentralDirPos > reader->Size()) raise(10201);
            reader->Seek(static_cast<int32_t>(s.nCentralDirPos), 0);
            if (reader->Error()) raise(10201);

            const auto fits = [&](uint32_t n) { return reader->Size() - reader->Tell() >= n; };
            for (uint32_t i = 0; i < end.totalEntries; ++i) {
                std::array<uint8_t, zipdll::kCentralHeaderSize> header{};
                if (reader->ReadBlock(header.data(), header.size()) < header.size()) {
                    if (s.nCurrentDisk >= s.nLastDisk) raise(11013);
                    GetNewDisk(s.nCurrentDisk + 1);
                    reader = s.oZipReader.get();
                    header.fill(0);
                    if (reader->ReadBlock(header.data(), header.size()) < header.size())
                        raise(11013);
                }
                const zipdll::CentralHeader h = zipdll::CentralHeader::decode(header);
                if (!h.hasSignature()) raise(11015);
                std::string name;
                if (!fits(h.nameLength)) raise(11017);
                if (h.nameLength > 0 && reader->Read(name, h.nameLength) < h.nameLength)
                    raise(11017);
                madeByVersion_ = h.madeByVersion;
                hostVersionNo_ = h.hostSystem;
                lastFlags_ = h.flags;
                if (!fits(h.extraLength)) raise(10201);
                reader->Seek(h.extraLength, 1);
                if (reader->Error()) raise(10201);
                std::string comment;
                if (h.commentLength > 0) {
                    if (!fits(h.commentLength)) raise(11022);
                    if (reader->Read(comment, h.commentLength) < h.commentLength) raise(11022);
                    comment = convertEntryText(comment, h.flags);
                }
                if (h.localHeaderOffset < s.nSFXOffset) s.nSFXOffset = h.localHeaderOffset;
                headers.push_back(header);
                read.push_back(zipdll::DirectoryEntry{h, std::move(name), std::move(comment)});
            }
            s.nLastDisk = end.thisDisk;
        } catch (const KivZipFileError& error) {
            failed = true;
            ShowExceptionError(error);
        } catch (...) {
            failed = true;
            ShowZipMessage(10202);
        }
    }
    const std::vector<std::string> listed = listedNames(read);
    for (size_t i = 0; i < read.size(); ++i)
        contents_->Add(Value(std::make_shared<KivZipDirEntry>(
            std::span(headers[i]).subspan(4), listed[i], std::move(read[i].comment))));
    ui().setCursor(previous);
    if (s.oZipReader) s.oZipReader->Close();
    s.oZipReader.reset();
    if (failed) {
        listingErrCode_ = errCode_;
        listingMessage_ = message_;
        zipSpec_ = FileSpec();
        s.nSFXOffset = 0;
    } else {
        const int64_t offset = int64_t{s.nSFXOffset} + s.nCentralDirPos - recordedOffset;
        s.nSFXOffset = static_cast<uint32_t>(std::max<int64_t>(offset, 0));
    }
    tellDirUpdate();
    return *this;
}

// End record ------------------------------------------------------------------

bool KivZipFile::CheckIfLastDisk(uint8_t* endRecord, bool raising) {
    ZORV_ROUTINE("KIVZIPFILE:__CHECKIFLASTDISK");
    State& s = state_;
    s.cRawComment.clear();
    s.nEndRecordPos = 0;
    s.nCentralDirEnd = 0;
    s.oZipReader = std::make_unique<KivFileBin>(s.cZipPath);
    KivFileBin& reader = *s.oZipReader;
    if (reader.Open(0) < 0) {
        // A file beyond the reader's 2 GiB range is no archive it can read.
        const bool tooLarge = reader.ErrorCode() == KivFileBin::KIV_FILE_TOO_LARGE;
        if (raising) {
            raise(tooLarge ? 11036 : 11001);
        } else {
            ShowZipMessage(tooLarge ? 11036 : 11002);
        }
        return false;
    }

    int labelNumber = 0;
    if (s.cVolumeLabel.rfind("PKBACK# ", 0) == 0)
        labelNumber = Kivatoi(s.cVolumeLabel.substr(8, 3));

    bool firstDisk = false;
    if (reader.ReadDWord() == zipdll::kSpanMarker &&
        reader.ReadDWord() == zipdll::kLocalHeaderSignature) {
        firstDisk = true;
        s.lSpanned = true;
    }

    // Both lengths come from the file itself before anything is searched.
    const uint32_t length = reader.Size();
    s.nFileLength = length;
    s.nZipEnd = length;
    const zipdll::ReadAt readAt = [&reader](uint64_t pos, std::span<uint8_t> out) -> size_t {
        if (pos > static_cast<uint64_t>(KivFileBin::kMaxSize)) return 0;
        reader.Seek(static_cast<int32_t>(pos), 0);
        return reader.Error() ? 0 : reader.ReadBlock(out.data(), static_cast<uint32_t>(out.size()));
    };

    zipdll::EndRecordHit hit;
    std::string tail;
    if (length >= kEndRecordSize) {
        reader.Seek(-static_cast<int32_t>(kEndRecordSize), 2);
        std::array<uint8_t, kEndRecordSize> last{};
        if (!reader.Error() && reader.ReadBlock(last.data(), kEndRecordSize) == kEndRecordSize)
            hit = zipdll::findEndRecord(last, length, readAt);
        if (!hit.qualified) {
            const uint32_t n = std::min(zipdll::kEndRecordSearch, length);
            reader.Seek(-static_cast<int32_t>(n), 2);
            if (reader.Error()) {
                if (raising) raise(11008);
                return false;
            }
            if (reader.Read(tail, n) < n) {
                if (raising) raise(11011);
                return false;
            }
            hit = zipdll::findEndRecord(
                std::span(reinterpret_cast<const uint8_t*>(tail.data()), tail.size()), length,
                readAt);
        }
    }

    if (hit.found && !hit.needsZip64()) {
        s.nEndRecordPos = static_cast<uint32_t>(hit.position);
        s.nCentralDirEnd = static_cast<uint32_t>(hit.directoryEnd);
        const auto bytes = hit.record.encode();
        std::copy(bytes.begin(), bytes.end(), endRecord);
        const uint64_t statedEnd = hit.position + kEndRecordSize + hit.record.commentLength;
        if (statedEnd < length) {
            s.nZipEnd = static_cast<uint32_t>(statedEnd);
            if (!hit.zeroPadded) ShowZipMessage(10204);
        }
        if (hit.record.commentLength > 0 && !tail.empty()) {
            const uint64_t tailStart = length - tail.size();
            const uint64_t from = hit.position + kEndRecordSize - tailStart;
            const uint64_t to = hit.archiveEnd - tailStart;
            s.cRawComment =
                untilZero(tail.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
        }
        return true;
    }
    if (!raising) return false;
    if (hit.found) {
        raise(11036);  // 64-bit records are not read
    } else if (!firstDisk && labelNumber != 0) {
        raise(11038, Value(labelNumber));
    } else if (firstDisk && labelNumber == 1) {
        raise(11037);
    } else if (firstDisk) {
        raise(11045);
    } else {
        raise(11036);
    }
    return false;
}

// Disks -----------------------------------------------------------------------

bool KivZipFile::IsDiskPresent() {
    ZORV_ROUTINE("KIVZIPFILE:__ISDISKPRESENT");
    State& s = state_;
    if (s.cDriveRoot.empty()) return false;
    s.cVolumeLabel.clear();
    s.uVolumeSize = 0;
    s.uVolumeFree = 0;
    s.nVolumeSerial = 0;
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(s.cDriveRoot[0])));
    std::string root;
    if (first == '\\') {
        root = "\\";
    } else if (first == '/') {
        root = s.cDriveRoot;  // a mount point
    } else {
        if (first < 'A' || first > 'Z') {
            raise(11003, Value(s.cDriveRoot));
            return false;
        }
        const auto drives = volumes().drives();
        const bool defined = std::any_of(drives.begin(), drives.end(), [first](const DriveInfo& d) {
            return !d.root.empty() && std::toupper(static_cast<unsigned char>(d.root[0])) == first;
        });
        if (!defined) {
            raise(11004, Value(s.cDriveRoot));
            return false;
        }
        root = std::string(1, first) + ":\\";
    }
    if (const auto label = volumes().label(root)) s.cVolumeLabel = *label;
    if (const auto space = volumes().space(root)) {
        s.uVolumeSize = space->total;
        s.uVolumeFree = space->free;
    }
    return true;
}

uint32_t KivZipFile::CheckForDisk() {
    ZORV_ROUTINE("KIVZIPFILE:__CHECKFORDISK");
    State& s = state_;
    ui().pumpEvents();
    const uint32_t type = volumes().driveType(s.cDriveRoot);
    int answer = IDOK;
    uint32_t style = MB_OKCANCEL;
    while ((answer == IDOK && !IsDiskPresent()) || s.lAskForDisk) {
        if (type == DRIVE_FIXED || type == DRIVE_REMOTE) {
            s.lAskForDisk = false;
            break;
        }
        if (unattended_) {
            raise(11025);
            return type;
        }
        std::string text;
        if (s.nCurrentDisk < 0) {
            text = LoadZipStr(11033, "Please insert last disk in set");
            style |= MB_ICONSTOP;
        } else if (s.ZipBusy) {
            uint64_t volume = s.uVolumeSize;
            if (maxVolumeSize_ > 0 && maxVolumeSize_ < volume) volume = maxVolumeSize_;
            if (volume > 0) {
                const int64_t needed =
                    (int64_t{s.nZipEnd} + 4 + keepFreeOnDisk1_) / static_cast<int64_t>(volume);
                s.nLastDisk = static_cast<int32_t>(std::max<int64_t>(s.nCurrentDisk, needed));
                text = KivFormatCString(LoadZipStr(11034, "Please insert disk volume %d of %d"),
                                        Array{Value(s.nCurrentDisk + 1), Value(s.nLastDisk + 1)});
            } else {
                text = KivFormatCString(LoadZipStr(11046, "Please insert disk volume %d"),
                                        Array{Value(s.nCurrentDisk + 1)});
            }
        } else {
            text = KivFormatCString(LoadZipStr(11034, "Please insert disk volume %d of %d"),
                                    Array{Value(s.nCurrentDisk + 1), Value(s.nLastDisk + 1)});
        }
        text += "\r\n" +
                KivFormatCString(LoadZipStr(11035, "\\nin drive: %s"), Array{Value(s.cDriveRoot)});
        MessageBoxRequest box;
        box.caption = boxCaption_;
        box.text = text;
        box.style = style;
        answer = ui().messageBox(box);
        s.lAskForDisk = false;
    }
    if (answer != IDOK) raise(11007, Value(false));
    return type;
}

bool KivZipFile::IsRightDisk(uint32_t driveType) {
    State& s = state_;
    if (driveType == DRIVE_FIXED || driveType == DRIVE_REMOTE) {
        s.cZipPath = zipdll::splitVolumePath(s.cZipPath, static_cast<uint32_t>(s.nCurrentDisk + 1),
                                             s.nCurrentDisk >= s.nLastDisk);
        return true;
    }
    char label[32];
    std::snprintf(label, sizeof label, "PKBACK# %03d", s.nCurrentDisk + 1);
    return s.cVolumeLabel == label;
}

KivZipFile& KivZipFile::GetNewDisk(int32_t disk) {
    ZORV_ROUTINE("KIVZIPFILE:__GETNEWDISK");
    State& s = state_;
    if (s.oZipReader) s.oZipReader->Close();
    raisedOutside_ = false;
    s.nCurrentDisk = disk;
    uint32_t type = DRIVE_REMOVABLE;
    for (;;) {
        do {
            s.lAskForDisk = true;
            type = CheckForDisk();
            if (raisedOutside_) return *this;
        } while (!IsRightDisk(type));
        s.oZipReader = std::make_unique<KivFileBin>(s.cZipPath);
        if (s.oZipReader->Open(0) >= 0) return *this;
        if (type == DRIVE_FIXED || type == DRIVE_REMOTE) {
            raise(11001);
            return *this;
        }
        ShowZipMessage(11001);
    }
}

}  // namespace zorv
