// A program of the family: built against libZORV_ALG.so and the public
// headers only.  It links only when every name that the public headers'
// inline code calls is exported; it then uses the classes whose inline code
// reaches into the platform layers.  Exit status 0 when every check held.

#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <string>

#include "lib/zip/kiv_file_bin.h"
#include "lib/zip/kiv_zip_file.h"

namespace {

int failures = 0;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

void fileObject(const std::string& dir) {
    using zorv::FileSpec;
    using zorv::KivFileBin;
    const std::string path = dir + "/bin.dat";
    {
        KivFileBin out{FileSpec(path)};
        check(out.Create() >= 0, "KivFileBin creates a file");
        check(out.Write("PK\x03\x04") == 4 && out.Size() == 4, "KivFileBin writes");
    }
    KivFileBin in(path);
    check(in.Open(0) >= 0 && in.ReadDWord() == 0x04034b50, "KivFileBin reads back");
    check(in.FileSpec() && in.FileSpec()->Size() == 4, "KivFileBin names its file");
    KivFileBin none;
    check(none.ReadByte() == 0 && none.ErrorCode() == KivFileBin::KIV_INVALID_HANDLE,
          "a KivFileBin without a file fails softly");
}

void archiveObject(const std::string& dir) {
    using zorv::FileSpec;
    auto zip = zorv::KivZipFile::create(FileSpec(dir + "/none.zip"));
    check(zip->FilesCount() == 0 && zip->ErrCode() == 0, "KivZipFile of a missing archive");
    zip->FileName(FileSpec(dir + "/other.zip"));
    check(zip->FileName() == dir + "/other.zip", "KivZipFile takes a FileSpec");
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    char folder[] = "/tmp/zorv_public_link_XXXXXX";
    if (!mkdtemp(folder)) return 2;
    fileObject(folder);
    archiveObject(folder);
    std::filesystem::remove_all(folder);
    return failures == 0 ? 0 : 1;
}
