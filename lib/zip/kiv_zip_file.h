#pragma once
// The zip archive object: one archive on disk (a plain archive, a
// self-extracting program or the last volume of a set) bound to an owner that
// receives its messages and directory updates.  It lists the archive's
// central directory into `Contents` and reports every failure through one
// message path: a stop box unless `Unattended`, `ErrCode` and `Message`, and
// the owner's `OnKivZipMessage`.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/zip/kiv_add_options.h"
#include "lib/zip/kiv_array.h"
#include "lib/zip/kiv_extract_options.h"
#include "lib/zip/kiv_file_bin.h"
#include "lib/zip/kiv_sfx_options.h"
#include "lib/zip/kiv_span_state.h"
#include "lib/zip/kiv_zip_file_error.h"
#include "platform/os/file_spec.h"
#include "platform/runtime/value.h"
#include "platform/ui/window.h"
#include "platform/zipdll/zip_commands.h"

namespace zorv {

class KivZipFile : public Object, public std::enable_shared_from_this<KivZipFile> {
public:
    /// The working state the engine's operations share: the archive that the
    /// last listing read, its drive and disks, and where its structures lie.
    struct State {
        std::string cZipPath;
        std::unique_ptr<KivFileBin> oZipReader;
        std::string cDriveRoot;
        std::string cVolumeLabel;
        uint32_t nVolumeSerial = 0;
        uint64_t uVolumeSize = 0;
        uint64_t uVolumeFree = 0;
        uint32_t nFileLength = 0;
        uint32_t nZipEnd = 0;
        uint32_t nEndRecordPos = 0;
        /// Where the central directory ends: `nEndRecordPos`, or the position of
        /// the 64-bit end record that stands in front of it.
        uint32_t nCentralDirEnd = 0;
        int32_t nLastDisk = 0;
        bool lSpanned = false;
        int32_t nCurrentDisk = 0;
        uint32_t nSFXOffset = 0;
        uint32_t nCentralDirPos = 0;
        bool lCentralDirMoved = false;
        std::string cRawComment;
        bool lAskForDisk = false;
        bool ZipBusy = false;
        bool UnzBusy = false;
        uint32_t FilesOperated = 0;
    };

    /// Binds `file` (a path text; anything else: no archive) and `owner`, then lists
    /// the archive.  Use `create`, so that the object can name itself as raiser.
    static std::shared_ptr<KivZipFile> create(const Value& file = {}, const Value& owner = {});
    static std::shared_ptr<KivZipFile> create(const FileSpec& file, const Value& owner = {});

    std::string className() const override { return "KIVZIPFILE"; }

    KivAddOptions AddOptions;
    KivExtractOptions ExtractOptions;
    KivSFXOptions SFXOptions;

    // Properties.  An assign returns what the property holds afterwards.
    /// Full path of the archive; "" when none is bound.
    std::string FileName() const;
    /// A text binds a new path, then the archive is listed; anything else changes nothing.
    std::string FileName(const Value& file);
    std::string FileName(const FileSpec& file);
    WindowPtr Owner() const { return owner_; }
    /// A window or control only.
    WindowPtr Owner(const Value& owner);
    std::shared_ptr<KivArray> FilesArg() const { return filesArg_; }
    /// A `KivArray` only.
    std::shared_ptr<KivArray> FilesArg(const Value& files);
    std::shared_ptr<KivArray> Contents() const { return contents_; }
    uint32_t FilesCount() const { return contents_->Len(); }
    std::string ExtractDir() const { return extractDir_; }
    /// A text only.
    std::string ExtractDir(const Value& dir);
    std::string SFXFullPath() const { return sfxFullPath_; }
    /// A text naming an existing file only.
    std::string SFXFullPath(const Value& path);
    Symbol CodePage() const { return codePage_; }
    /// #AUTO, #NONE or #OEM only.
    Symbol CodePage(const Value& symbol);
    uint16_t CompressionLevel() const { return compressionLevel_; }
    /// A number only, held to 0 to 9.
    uint16_t CompressionLevel(const Value& level);
    bool Trace() const { return trace_; }
    bool Trace(const Value& on);
    bool Verbose() const { return verbose_; }
    bool Verbose(const Value& on);
    std::string Password() const { return password_; }
    std::string Password(std::string text) { return password_ = std::move(text); }
    std::string TempDir() const { return tempDir_; }
    std::string TempDir(std::string text) { return tempDir_ = std::move(text); }
    bool Unattended() const { return unattended_; }
    bool Unattended(bool on) { return unattended_ = on; }
    bool DeleteCanUndo() const { return deleteCanUndo_; }
    bool DeleteCanUndo(bool on) { return deleteCanUndo_ = on; }
    uint32_t MaxVolumeSize() const { return maxVolumeSize_; }
    uint32_t MaxVolumeSize(int64_t n) { return maxVolumeSize_ = static_cast<uint32_t>(n); }
    uint32_t MinFreeVolumeSize() const { return minFreeVolumeSize_; }
    uint32_t MinFreeVolumeSize(int64_t n) { return minFreeVolumeSize_ = static_cast<uint32_t>(n); }
    int32_t KeepFreeOnDisk1() const { return keepFreeOnDisk1_; }
    int32_t KeepFreeOnDisk1(int64_t n) { return keepFreeOnDisk1_ = static_cast<int32_t>(n); }
    /// The archive comment after the code-page rule.
    std::string ZipComment() const;
    uint32_t ZipDLLVersion() const;
    uint32_t UnZipDLLVersion() const;
    uint32_t FilesOperated() const { return state_.FilesOperated; }
    bool Success() const { return state_.FilesOperated > 0; }
    bool Processing() const { return state_.ZipBusy || state_.UnzBusy; }
    bool ZipBusy() const { return state_.ZipBusy; }
    bool UnzBusy() const { return state_.UnzBusy; }
    int32_t ErrCode() const { return errCode_; }
    const std::string& Message() const { return message_; }
    uint8_t MadeByVersion() const { return madeByVersion_; }
    uint8_t HostVersionNo() const { return hostVersionNo_; }
    /// Full path of the last volume or joined archive written; "" when none.
    std::string LastWrittenFile() const { return lastWrittenFile_; }
    const std::string& cBoxCaption() const { return boxCaption_; }

    /// Lists the archive into a new `Contents`; returns the object.
    KivZipFile& UpdateContents();

    // Message path.
    /// Reports message `id` with `extra` appended; returns the object.
    KivZipFile& ShowZipMessage(int32_t id, const std::string& extra = {});
    /// Reports a caught error; returns the object.
    KivZipFile& ShowExceptionError(const KivZipFileError& error);
    /// The text with number `id`, or `fallback` when the table has none.
    std::string LoadZipStr(int32_t id, const std::string& fallback) const;
    /// The text after the code-page rule, as the last header read decides it.
    std::string ConvertCodePage(const std::string& text) const;
    /// The names under which `entries` list, each telling its entry apart:
    /// a byte that is not UTF-8 stays a kept byte (pathFromUtf8), and a "\"
    /// of a name made on Unix never reads as a separator.
    std::vector<std::string> listedNames(const std::vector<zipdll::DirectoryEntry>& entries) const;

    // Disks and the end record.
    /// Checks `cDriveRoot` and reads its volume data; raises 11003 or 11004.
    bool IsDiskPresent();
    /// The drive type, after asking for a disk where needed; raises 11025 or 11007.
    uint32_t CheckForDisk();
    /// Whether the disk or file at hand is volume `nCurrentDisk` + 1; on fixed
    /// and network drives moves `cZipPath` to that volume's file instead.
    bool IsRightDisk(uint32_t driveType);
    /// Makes volume `disk` current and opens it as `oZipReader`.
    KivZipFile& GetNewDisk(int32_t disk);
    /// Opens `cZipPath`, finds its end record and copies its 22 bytes to
    /// `endRecord`; with `raise` every failure raises, else FALSE.
    bool CheckIfLastDisk(uint8_t* endRecord, bool raise);

    // Operations.
    /// Fills the common rows of a zip command record for `archive`; returns the object.
    KivZipFile& SetZipParams(zipdll::ZipCmd& record, const std::string& archive);
    /// Fills the common rows of an unzip command record for `archive`; returns the object.
    KivZipFile& SetUnZipParams(zipdll::UnzipCmd& record, const std::string& archive);
    /// Adds the files of `FilesArg` (no spanning); FALSE when it refused to start.
    bool Add();
    /// Extracts or tests the entries named in `FilesArg`; FALSE when it did
    /// not start or reported a failure (ErrCode).
    bool Extract();
    /// Deletes the entries named in `FilesArg`.
    bool Delete();
    /// Copies the archive file to `target`.
    bool Copy(const FileSpec& target);
    /// Copies the central directory, end record and comment from the reader
    /// to `out`, adding `shift` to every offset; 0 or -2.
    int32_t RWCentralDir(KivFileBin& out, uint8_t* endRecord, int32_t shift);

    /// Turns the .ZIP archive into a self-extracting .EXE: TRUE, FALSE or -9.
    Value Convert2SFX();
    /// Turns the .EXE back into a .ZIP archive: TRUE, FALSE, -3 or -9.
    Value Convert2ZIP();
    /// Whether a self-extractor stub is known; sets `SFXFullPath`.
    bool SearchSFX();
    /// Deletes `file` (to the trash with `canUndo`); 0 when done, -1 when missing.
    int32_t EraseFile(const std::string& file, bool canUndo);

    // Sets of volumes.
    /// Lays the archive `in` out as a set of volumes named after `out`: 0, -7 or -9.
    int32_t WriteSpan(const std::string& in, const std::string& out);
    /// A new span table of `count` empty records; returns the object.
    KivZipFile& AllocSpanMem(uint32_t count);
    /// Drops the span table; returns the object.
    KivZipFile& DeleteSpanMem();
    /// The position (from 1) among the first `count` records of the one whose
    /// local header lies at `key` and is named `name`; makes it current.
    /// Raises 11026 when none is.
    uint32_t FindZipEntry(uint32_t count, uint64_t key, std::string_view name);
    /// Joins the set whose volume `in` names into one archive: `out` names it,
    /// or a folder in which a private one is made; receives its full path ("" on
    /// failure).  0, -7 or -9.
    int32_t ReadSpan(const std::string& in, std::string& out);
    /// Writes to the joined archive; a short write raises `errorId`.
    KivZipFile& WriteJoin(const uint8_t* buffer, uint32_t length, int32_t errorId);
    /// Copies `length` input bytes to the joined archive, going on over the
    /// next disks; bytes missing at the last disk raise `errorId`.
    KivZipFile& RWJoinData(uint8_t* buffer, uint32_t length, int32_t errorId);
    /// Writes to the set; `room` bytes (a structure) must fit on one volume.
    KivZipFile& WriteSplit(const uint8_t* buffer, uint32_t length, int64_t room);
    /// Copies `length` input bytes to the set through `buffer` (8,192 bytes).
    KivZipFile& RWSplitData(uint8_t* buffer, uint32_t length, int32_t errorId);
    /// Bit 0: `uVolumeFree`, bit 1: `uVolumeSize` of `cDriveRoot`; returns the object.
    KivZipFile& DiskFreeAndSize(uint32_t what);
    /// Asks for the drive of `nDriveNumber` to be formatted; the answer.
    int32_t ZipFormat();
    KivSpanState& span() { return span_; }

    /// Raises message `number` from this object (`argument` as for `KivZipFileError`).
    void raise(int32_t number, const Value& argument = {});

    /// The engine's working state (for the engine's operations and tests).
    State& state() { return state_; }
    const State& state() const { return state_; }

protected:
    KivZipFile() = default;

private:
    void init(std::optional<FileSpec> file, const Value& owner);
    void tellDirUpdate();
    void tellMessage(const std::string& text);
    void showNoArchive();
    /// Reports a failure that has no text of its own in the string table.
    void showFailure(int32_t code, const std::string& text);
    void watchFailures(zipdll::ZipCallback& callback);
    /// An entry comment or the archive comment as text.
    std::string convertEntryText(const std::string& raw, uint16_t flags) const;
    /// Whether the code-page rule converts texts of a header with these bytes.
    bool convertsCodePage(uint8_t host, uint8_t madeBy) const;
    static std::string oemToAnsi(const std::string& text);

    std::optional<FileSpec> zipSpec_;
    WindowPtr owner_;
    std::shared_ptr<KivArray> contents_ = std::make_shared<KivArray>();
    std::shared_ptr<KivArray> filesArg_ = std::make_shared<KivArray>();
    std::shared_ptr<KivArray> spanTable_ = std::make_shared<KivArray>();
    uint16_t compressionLevel_ = 9;
    std::string extractDir_;
    std::string sfxFullPath_;
    bool trace_ = false;
    bool verbose_ = false;
    std::string password_;
    Symbol codePage_{"AUTO"};
    uint8_t madeByVersion_ = 0;
    uint8_t hostVersionNo_ = 0;
    uint16_t lastFlags_ = 0;
    bool deleteCanUndo_ = false;
    int32_t errCode_ = 0;
    uint32_t reports_ = 0;        // messages reported so far, each setting ErrCode
    int32_t listingErrCode_ = 0;  // the message of the last listing when it failed
    std::string listingMessage_;
    std::string message_;
    std::string tempDir_;
    bool unattended_ = false;
    uint32_t maxVolumeSize_ = 0;
    uint32_t minFreeVolumeSize_ = 65536;
    int32_t keepFreeOnDisk1_ = 0;
    std::string boxCaption_ = "KivZipFile";
    std::string lastWrittenFile_;
    bool makingEmptySFX_ = false;
    bool raisedOutside_ = false;  // an error was raised with no recover scope to end the work
    State state_;
    KivSpanState span_;
};

}  // namespace zorv
