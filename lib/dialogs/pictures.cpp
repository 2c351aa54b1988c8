// Image files read and written through the image library.

#include "lib/dialogs/pictures.h"

#include <QFile>
#include <new>
#include <optional>

#include "lib/dialogs/question.h"
#include "lib/general/file_ops.h"
#include "lib/general/message.h"
#include "lib/general/paths.h"
#include "lib/general/shell.h"
#include "lib/general/text_parts.h"
#include "lib/general/times.h"
#include "platform/gui/dib_image.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/private_files.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

// Entries must be upper case, because the extension is upper-cased before the search.
constexpr std::string_view kAcceptedExtensions = "|JPG|JPEG|TIF|TIFF|BMP|TGA|PNG|PCX|PCT|GIF|";

// A row of the format choice: the text shown, the code that also serves as the new extension, and
// the DibImage member that writes the data.
struct Format {
    const char* caption;
    const char* code;
    bool (DibImage::*writeTo)(QIODevice*) const;
};

// The order matters twice: the user's choice n is row n - 1, and PictureSaveAs takes row 3 (DIB)
// as its fallback. DIB and BMP share one writer and differ only in the extension of the new file.
constexpr Format kFormats[] = {
    {"JPEG formaat", "JPG", &DibImage::writeJpeg},  {"PNG formaat", "PNG", &DibImage::writePng},
    {"TIFF formaat", "TIFF", &DibImage::writeTiff}, {"DIB formaat", "DIB", &DibImage::writeBmp},
    {"BMP formaat", "BMP", &DibImage::writeBmp},
};

Value shellOwner() {
    return Value(AlgShellWindow());
}

/// Reads an image file as both functions do; on failure shows the message
/// with `ending` and gives nothing.
std::optional<DibImage> readImage(const std::string& f, std::string_view ending,
                                  bool sizeOnly = false) {
    ZORV_ROUTINE("READIMAGE");
    // Shows the message and returns nullopt, so a failing step can report and leave in one
    // statement; callers need no message of their own for a failed read.
    const auto fail = [&](const char* mode, std::string_view middle) {
        ToonMelding(mode, "Bestand " + f + std::string(middle) + std::string(ending), shellOwner());
        return std::nullopt;
    };
    if (!fileExists(f)) return fail("W", " bestaat niet.");
    const std::string ext = Upper(LeesAlleenFileExt(f));
    // The empty extension needs its own test, since find() reports an empty string as found at
    // position 0.
    if (ext.empty() || kAcceptedExtensions.find(ext) == std::string_view::npos) {
        ToonMelding("W",
                    "De extensie van bestand " + f + " is niet voorzien." + std::string(ending),
                    shellOwner());
        return std::nullopt;
    }
    // A file that is there but cannot be read is told, as other file failures are.
    auto file = os::ifstream(pathToUtf8(f), std::ios::binary);
    if (!file.is_open()) return fail("W", " is niet te openen door FOpen().");
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    // tellg() gives -1 when the position cannot be determined; this must be caught before the
    // value is used as a buffer size.
    if (size < 0) return fail("W", " is niet te openen door FOpen().");
    QByteArray block;
    // The buffer is as large as the file, so a very large one can exhaust memory; that ends in a
    // message instead of an exception in the caller.
    try {
        block.resize(static_cast<qsizetype>(size));
    } catch (const std::bad_alloc&) {
        return fail("SU", " geeft geen juiste pointer.");
    }
    file.read(block.data(), size);
    // Catches a file that became shorter after it was measured. An empty file passes here and is
    // left to the image library to judge.
    if (file.gcount() < size) return fail("W", " heeft niet de juiste afmeting.");
    if (sizeOnly) {
        // The size stands in the header: nothing is decoded.
        const QSize size = DibImage::sizeOfData(block);
        if (!size.isValid()) return fail("W", " is niet te lezen door DIBCreateFromPTR().");
        // Only the width and height of this blank image mean anything; it does not hold the file's
        // pixels.
        return DibImage::blank(size);
    }
    DibImage::allowLargeImages();
    DibImage image = DibImage::fromData(block);
    if (image.isNull()) return fail("W", " is niet te lezen door DIBCreateFromPTR().");
    return image;
}

/// The last component of a path, "/" and "\\" both counting as separators.
std::string lastComponent(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

Dimension PictureDimension(std::string_view cFileNm) {
    ZORV_ROUTINE("PICTUREDIMENSION");
    const std::string f(cFileNm);
    // The last argument asks for the size only, so large pictures are measured without decoding
    // them.
    const std::optional<DibImage> image =
        readImage(f, "<.><.>Afmeting kan niet worden opgehaald.", true);
    if (!image) return Dimension(0, 0);
    return Dimension(image->width(), image->height());
}

bool PictureSaveAs(std::string_view cFileNm, std::string_view cOptie) {
    ZORV_ROUTINE("PICTURESAVEAS");
    const std::string f(cFileNm);
    const std::optional<DibImage> image = readImage(f, "<.><.>Bestand kan niet worden opgeslagen.");
    if (!image) return false;

    std::string code;
    if (Contains(cOptie, "Format(")) {
        // "Format(PNG)" is cut to "PNG)" and then to "PNG".
        code = LeesLinksVan(LeesRechtsVan(cOptie, "Format("), ")");
    } else {
        Array rows;
        // Each row pairs caption and code; the list is offered in table order, so the number that
        // comes back can index kFormats.
        for (const Format& format : kFormats)
            rows.push_back(Value::array({format.caption, format.code}));
        const int chosen =
            LeesKeuze("Kies formaat", "Kies het formaat waarin " + f + " moet worden opgeslagen.",
                      Value(std::move(rows)), Value(""), shellOwner())
                .asInteger();
        // A cancelled choice gives 0 and ends here without a message. The number counts from 1:
        // choice 2 is kFormats[1], PNG.
        if (chosen < 1 || chosen > static_cast<int>(std::size(kFormats))) return false;
        code = kFormats[chosen - 1].code;
    }
    const Format* format = &kFormats[3];  // any other code is written as DIB
    // The comparison is case-sensitive, so a code in small letters does not match a row.
    for (const Format& candidate : kFormats)
        if (code == candidate.code) format = &candidate;

    // Up to and including the last point of the file's own name.
    std::string base = f;
    // Where the file's own name starts, so that a point in a folder name is not taken for the
    // extension: for "a.b/photo.jpg" this is 4.
    const size_t nameStart = f.size() - lastComponent(f).size();
    // Drops characters from the end until a point is last: "photo.old.jpg" becomes "photo.old.",
    // and PNG then gives "photo.old.PNG".
    while (base.size() > nameStart && base.find('.', nameStart) != std::string::npos &&
           base.back() != '.')
        base.pop_back();
    const std::string target = base + format->code;
    // Written beside the target under a fresh name and renamed over it only
    // when complete: the source, which may be the target itself, stays until then.
    bool result = false;
    {
        PendingFile pending(target);
        if (pending.isOpen()) {
            QFile out;
            // The QFile borrows the descriptor: with DontCloseHandle, out.close() leaves it open
            // for pending, which still has to commit.
            if (out.open(pending.fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
                const bool written = ((*image).*(format->writeTo))(&out);
                // Buffered data may fail to reach the disk only at the flush, so a writer that
                // returned true is not proof enough.
                const bool flushed = out.flush() && out.error() == QFileDevice::NoError;
                const qint64 size = out.size();
                out.close();
                // The tests run from left to right, so commit() is reached only after a complete,
                // flushed and non-empty write; otherwise the target is not replaced.
                result = written && flushed && size > 0 && pending.commit(size);
            }
        }
    }
    result = result && fileExists(target);
    if (!result) {
        ZORV_LINE();
        ToonMelding("W",
                    "Bestand " + f + " is niet op te slaan als " + target +
                        ".<.><.>Bestand kan niet worden opgeslagen.",
                    shellOwner());
    }
    // "OPEN" is looked for anywhere in the option text, so it can stand beside "Format(...)" or be
    // used with the choice list.
    if (result && Contains(cOptie, "OPEN")) {
        Wacht(1, true);
        FileOpen(target);
    }
    return result;
}

// This and the next two functions keep no state, so they may be called in any order and any number
// of times.
bool InitializeImageLibrary() {
    return true;
}

bool FreeImageLibrary() {
    return true;
}

bool ImageLibraryIsLoaded() {
    return true;
}

}  // namespace zorv
