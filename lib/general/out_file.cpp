#include "lib/general/out_file.h"

#include <filesystem>
#include <system_error>

#include "lib/general/message.h"
#include "lib/general/shell.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/cp1252.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

// Removes an existing file of exactly this name (no mask); TRUE when none is left.
bool removeExisting(const std::string& ansiName)
{
    const std::filesystem::path path(ansiToUtf8(ansiName));
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return true;
    std::filesystem::remove(path, ec);
    return !std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

OutFile::OutFile() = default;

OutFile::~OutFile()
{
    closeHandle();
}

std::string OutFile::FileNm() const
{
    return fileName_;
}

bool OutFile::IsFileOpen() const
{
    return !fileName_.empty() || attached_;
}

bool OutFile::FileInit(std::string_view cFileNm)
{
    ZORV_ROUTINE("OUTFILE:FILEINIT");
    if (!cFileNm.empty()) fileName_ = cFileNm;
    if (fileName_.empty()) {
        ToonMelding("SU", "Bestandsnaam nog niet gevuld");
        return false;
    }
    closeHandle();
    bool ok = removeExisting(fileName_);
    if (ok) {
        writeError_ = false;
        handle_ = std::fopen(ansiToUtf8(fileName_).c_str(), "wb");
        handleHeld_ = true;
        if (!handle_) {
            writeError_ = true;
            ToonMelding("W", "Er is een fout opgetreden bij het maken van het bestand " + fileName_);
            ok = false;
        }
    }
    if (!ok) fileName_.clear();
    return ok;
}

OutFile& OutFile::Schrijf(std::string_view cText)
{
    if (IsFileOpen() && handle_ && !cText.empty() &&
        std::fwrite(cText.data(), 1, cText.size(), handle_) != cText.size())
        writeError_ = true;
    return *this;
}

OutFile& OutFile::SchrijfHrt(std::string_view cText)
{
    if (!IsFileOpen()) return *this;
    Schrijf(cText);
    Schrijf("\r\n");
    return *this;
}

OutFile& OutFile::FileClose(std::optional<bool> lShow)
{
    ZORV_ROUTINE("OUTFILE:FILECLOSE");
    const bool wasOpen = handle_ != nullptr;
    closeHandle();
    if (wasOpen && writeError_)
        ToonMelding("W", "Er is een fout opgetreden bij het schrijven van het bestand " + fileName_ +
                             "<.><.>Het bestand is niet volledig geschreven.");
    if (lShow.has_value() && TestVersie() && *lShow && !fileName_.empty()) ToonTekstBestand(fileName_);
    fileName_.clear();
    return *this;
}

OutFile& OutFile::FilePtr(std::FILE* ptrHandle)
{
    ZORV_ROUTINE("OUTFILE:FILEPTR");
    if (!ptrHandle) {
        ToonMelding("SU", "Parameter is geen pointer.");
        return *this;
    }
    if (handleHeld_) {
        ToonMelding("SU", "Pointer was reeds gevuld.");
        return *this;
    }
    handle_ = ptrHandle;
    handleHeld_ = true;
    attached_ = true;
    writeError_ = false;
    fileName_.clear();
    return *this;
}

void OutFile::closeHandle()
{
    if (!handle_) return;
    if (std::fflush(handle_) != 0 || std::ferror(handle_)) writeError_ = true;
    if (std::fclose(handle_) != 0) writeError_ = true;
    handle_ = nullptr;
    attached_ = false;
}

}  // namespace zorv
