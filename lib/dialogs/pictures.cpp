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
#include "platform/runtime/text.h"

namespace zorv {
namespace {

constexpr std::string_view kAcceptedExtensions = "|JPG|JPEG|TIF|TIFF|BMP|TGA|PNG|PCX|PCT|GIF|";

struct Format {
    const char* caption;
    const char* code;
    bool (DibImage::*write)(std::string_view) const;
};

constexpr Format kFormats[] = {
    {"JPEG formaat", "JPG", &DibImage::saveAsJpeg},  {"PNG formaat", "PNG", &DibImage::saveAsPng},
    {"TIFF formaat", "TIFF", &DibImage::saveAsTiff}, {"DIB formaat", "DIB", &DibImage::saveAs},
    {"BMP formaat", "BMP", &DibImage::saveAs},
};

Value shellOwner() {
    return Value(AlgShellWindow());
}

/// Reads an image file as both functions do; on failure shows the message
/// with `ending` and gives nothing.
std::optional<DibImage> readImage(const std::string& f, std::string_view ending) {
    ZORV_ROUTINE("READIMAGE");
    const auto fail = [&](const char* mode, std::string_view middle) {
        ToonMelding(mode, "Bestand " + f + std::string(middle) + std::string(ending), shellOwner());
        return std::nullopt;
    };
    if (!fileExists(f)) return fail("W", " bestaat niet.");
    const std::string ext = Upper(LeesAlleenFileExt(f));
    if (ext.empty() || kAcceptedExtensions.find(ext) == std::string_view::npos) {
        ToonMelding("W",
                    "De extensie van bestand " + f + " is niet voorzien." + std::string(ending),
                    shellOwner());
        return std::nullopt;
    }
    QFile file(toQString(f));
    if (!file.open(QIODevice::ReadOnly)) return fail("SU", " is niet te openen door FOpen().");
    const qint64 size = file.size();
    QByteArray block;
    try {
        block.resize(size);
    } catch (const std::bad_alloc&) {
        return fail("SU", " geeft geen juiste pointer.");
    }
    if (file.read(block.data(), size) < size) return fail("SU", " heeft niet de juiste afmeting.");
    DibImage image = DibImage::fromData(block);
    if (image.isNull()) return fail("SU", " is niet te lezen door DIBCreateFromPTR().");
    return image;
}

}  // namespace

Dimension PictureDimension(std::string_view cFileNm) {
    ZORV_ROUTINE("PICTUREDIMENSION");
    const std::string f(cFileNm);
    const std::optional<DibImage> image = readImage(f, "<.><.>Afmeting kan niet worden opgehaald.");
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
        code = LeesLinksVan(LeesRechtsVan(cOptie, "Format("), ")");
    } else {
        Array rows;
        for (const Format& format : kFormats)
            rows.push_back(Value::array({format.caption, format.code}));
        const int chosen =
            LeesKeuze("Kies formaat", "Kies het formaat waarin " + f + " moet worden opgeslagen.",
                      Value(std::move(rows)), Value(""), shellOwner())
                .asInteger();
        if (chosen < 1 || chosen > static_cast<int>(std::size(kFormats))) return false;
        code = kFormats[chosen - 1].code;
    }
    const Format* format = &kFormats[3];  // any other code is written as DIB
    for (const Format& candidate : kFormats)
        if (code == candidate.code) format = &candidate;

    std::string base = f;
    while (base.find('.') != std::string::npos && base.back() != '.') base.pop_back();
    const std::string target = base + format->code;
    FileDel(target);
    ((*image).*(format->write))(target);
    const bool result = fileExists(target);
    if (!result) {
        ZORV_LINE();
        ToonMelding("W",
                    "Bestand " + f + " is niet op te slaan als " + target +
                        ".<.><.>Bestand kan niet worden opgeslagen.",
                    shellOwner());
    }
    if (result && Contains(cOptie, "OPEN")) {
        Wacht(1, true);
        FileOpen(target);
    }
    return result;
}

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
