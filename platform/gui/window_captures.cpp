// Window pictures: a window captured into an image file.

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "platform/gui/data_window.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/dib_image.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/private_files.h"
#include "platform/runtime/text.h"
#include "platform/ui/message_hook.h"

namespace zorv {
namespace {

/// The file's own name: the path's last component ("/" and "\\" both separate).
std::string ownName(std::string_view path) {
    // Cutting at the last separator keeps a point in a folder name from counting as an extension:
    // "a.b/shot" gives "shot". A path that ends in a separator gives an empty name.
    const size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// lstat looks at the path itself, so a symbolic link counts as a file whatever it points to; a
// failed lookup gives false.
bool isFile(std::string_view path) {
    struct stat st {};
    return os::lstat(pathToUtf8(path), &st) == 0 && !S_ISDIR(st.st_mode);
}

/// Writes the picture of a window, less `margin` pixels on every side, under
/// `f` (".PNG" added when its own name holds no point) in the format its name asks for.
bool writeCapture(const QImage& picture, std::string_view f, const Value& margin) {
    const int m = margin.isNumber() ? static_cast<int>(margin.asNumber()) : 0;
    std::string target(f);
    if (!Contains(ownName(target), ".")) target += ".PNG";
    bool result = false;
    DibImage image = DibImage::fromImage(picture);
    if (!image.isNull()) {
        if (image.bitCount() != 32) image = image.copy32();
        // The edges go in as left, right, top, bottom: with margin 10 an 800 x 600 picture passes
        // 10, 790, 10, 590. A margin that is no number counts as 0.
        image.crop(m, image.width() - m, m, image.height() - m);
        const std::string upper = Upper(ownName(target));
        bool written;
        // The search runs on the upper-cased name, so "shot.jpg" is written as JPEG; a name with
        // none of these becomes a PNG.
        if (Contains(upper, ".BMP") || Contains(upper, ".DIB"))
            written = image.saveAs(target);
        else if (Contains(upper, ".JPG") || Contains(upper, ".JPEG"))
            written = image.saveAsJpeg(target);
        else
            written = image.saveAsPng(target);
        result = written && isFile(target);
    }
    return result;
}

}  // namespace

bool DataWindow::WindowToPicture(std::string_view fileName, const Value& margin) {
    return writeCapture(grab().toImage(), fileName, margin);
}

bool DialogWindow::WindowToPicture(std::string_view fileName, const Value& margin) {
    // Grabs just the canvas-sized rectangle from the top left corner, whereas a DataWindow gives
    // its whole widget.
    return writeCapture(grab(QRect(QPoint(0, 0), CanvasArea())).toImage(), fileName, margin);
}

bool DataWindow::MonitorToPicture(std::string_view fileName) {
    ZORV_ROUTINE("DATAWINDOW:MONITORTOPICTURE");
    std::string target(fileName);
    if (!Contains(ownName(target), ".")) target += ".PNG";
    // The old file goes first, so that a failed capture does not leave an earlier picture under
    // this name.
    os::unlink(pathToUtf8(target));
    QImage picture;
    QScreen* screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    // grabWindow reads pixels from the screen, so whatever lies over the window is in the picture
    // too. A hidden window is not tried and ends in the message below.
    if (screen && isVisible()) picture = screen->grabWindow(winId()).toImage();
    if (picture.isNull()) {
        ZORV_LINE();
        showMessage("SU", "Het scherm geeft geen beeld van het window.", handle());
        return false;
    }
    return DibImage::fromImage(picture).saveAsPng(target) && isFile(target);
}

bool GuiWindow::ScreenDumpToFile(std::optional<std::string_view> fileName) {
    const DibImage image = DibImage::fromImage(grab().toImage());
    if (image.isNull()) return false;
    if (fileName) return image.saveAsJpeg(*fileName) && isFile(*fileName);
    // Without a name: a new file of the user's alone in the user's own folder.
    const std::string folder = privateCacheFolder();
    if (folder.empty()) return false;
    std::string target;
    const int fd = createNewFile(folder, "Window.jpg", &target);
    if (fd < 0) return false;
    QFile out;
    bool ok = out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    // QFile takes over the descriptor only when open succeeds; otherwise closing it falls to this
    // function.
    if (!ok) ::close(fd);
    // flush pushes the buffered bytes out before the size is taken, so a failed write or an empty
    // file counts as a failure and the new file is removed below.
    ok = ok && image.writeJpeg(&out) && out.flush() && out.size() > 0;
    out.close();
    if (!ok) os::unlink(pathToUtf8(target));
    return ok && isFile(target);
}

}  // namespace zorv
