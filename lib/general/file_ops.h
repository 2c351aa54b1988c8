#pragma once
// File operations: delete (one file or a mask), rename, date, time and size
// of files, setting the last-write time, size texts, read-only attributes,
// the writable-folder test and reading a line up to a given end text.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/runtime/date.h"
#include "zorv_alg_export.h"

namespace zorv {

/// Deletes a file, or every file a mask ("*") fits; TRUE when nothing is left
/// that should have gone (a missing file counts as deleted).
bool FileDel(std::string_view cFileNm);
/// Deletes, writes 1000 "#" under the same name and deletes again.
bool FileDelStrict(std::string_view cFileNm);
/// Renames; an existing target is replaced in the same step.  TRUE when the
/// old file is missing.
bool FileRen(std::string_view cOldNm, std::string_view cNewNm);
/// Date of the last write; the empty date when the file is not there.
Date FileDate(std::string_view cFileNm);
/// Time of the last write as hh:mm:ss; "" when the file is not there.
std::string FileTime(std::string_view cFileNm);
/// Sets the last-write time to the date and the hour and minute of the time
/// text ("09:30" or "0930"), local time; FALSE when the file is missing.
bool FileTouch(std::string_view cFileNm, Date dDate, std::string_view cTime);
/// Size in bytes, summed over all files a mask fits; 0 when nothing is there.
uint64_t FileSize(std::string_view cFileNm);
/// The size as a short text ("1024 B", "1.50 KB", "10 MB", "1.00 GB").
std::string FileSizeTxt(uint64_t nBytes);
/// Makes every read-only file in the working folder writable; "" when done,
/// else the name of the first file that stayed read-only.
std::string SchrijfNormalAttrib();
/// Whether a new file can be created and deleted in the folder.
bool IsDirWritable(std::string_view cDir);
/// Reads at most `nMax` bytes of one line from the open file, cut after the
/// first `cEol`; the file is left right after what is returned.
std::string FReadLineEol(int hFile, uint32_t nMax, std::string_view cEol);

/// The runtime's existence test: a file (not a folder) of that name, or any
/// file a mask fits.
ZORV_ALG_EXPORT bool fileExists(std::string_view cFileNm);
/// Writes `bytes` as the whole new content of the file; FALSE on any failure.
bool writeWholeFile(std::string_view cFileNm, std::string_view bytes);
/// The whole content of a file; false when it cannot be read.
bool readWholeFile(std::string_view cFileNm, std::string* bytes);

/// Called with each probe path of IsDirWritable just before it is created (tests only).
void setProbeHookForTests(std::function<void(const std::string&)> hook);

}  // namespace zorv
