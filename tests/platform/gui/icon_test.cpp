// Icons from the library's resources.

#include "platform/gui/icon.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <fstream>
#include <string>

namespace zorv {
namespace {

// The image plugins in this process's memory, one path a line.
std::string imagePluginsMapped() {
    // On Linux this file lists the mappings of the running process, so a library shows up here
    // however it came to be loaded.
    std::ifstream maps("/proc/self/maps");
    std::string line, found;
    while (std::getline(maps, line)) {
        // The path is the last field of a line, so the text from the first slash to the end is the
        // whole path.
        const size_t at = line.find('/');
        if (line.find("/imageformats/") == std::string::npos || at == std::string::npos) continue;
        const std::string path = line.substr(at) + "\n";
        // A library is mapped in several segments with a line each; the search keeps its path from
        // being added twice.
        if (found.find(path) == std::string::npos) found += path;
    }
    return found;
}

bool hasVisiblePixel(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) return true;
    return false;
}

TEST(Icon, ResourceIconsDecodeWithoutLoadingImagePlugins) {
    // Plugins loaded earlier would still be mapped at the end and be blamed on the icons.
    if (const std::string before = imagePluginsMapped(); !before.empty())
        GTEST_SKIP() << "image plugins were loaded before this test:\n" << before;
    const QStringList files = QDir(QStringLiteral(":/icons")).entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty()) << "no icons in the resources";
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const Icon icon(QFileInfo(file).completeBaseName().toStdString());
        ASSERT_FALSE(icon.isNull());
        const QPixmap pixmap = icon.qicon().pixmap(16, 16);
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_TRUE(hasVisiblePixel(pixmap.toImage()));
    }
    // Checked after the pixmaps are made, since decoding is what could load a plugin.
    EXPECT_EQ(imagePluginsMapped(), "");
}

}  // namespace
}  // namespace zorv
