// Bitmaps loaded from bitmap files.

#include "lib/dialogs/file_bitmap.h"

#include <gtest/gtest.h>

#include <QImage>

#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

std::string saved(const char* name, const char* format, int w, int h) {
    const std::string path = (test::tempDir() / name).string();
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::green);
    EXPECT_TRUE(image.save(QString::fromStdString(path), format));
    return path;
}

TEST(FileBitmap, LoadsABitmapFile) {
    FileBitmap b(Value(saved("logo.bmp", "bmp", 9, 4)));
    ASSERT_NE(b.Handle(), nullptr);
    EXPECT_EQ(b.Size(), Dimension(9, 4));
    b.Destroy();
    EXPECT_EQ(b.Handle(), nullptr);
    EXPECT_EQ(b.Size(), Dimension(0, 0));
    b.Destroy();
    EXPECT_TRUE(test::ui().calls().empty());
}

TEST(FileBitmap, HoldsNoBitmapAfterAComplaint) {
    const std::string missing = (test::tempDir() / "weg.bmp").string();
    struct Case {
        Value name;
        std::string text;
    } cases[] = {
        {Value(), "Er is geen filenaam opgegeven."},
        {Value(12), "Er is geen filenaam opgegeven."},
        {Value("  "), "Er is geen filenaam opgegeven."},
        {Value(missing), "Bestand " + missing + " bestaat niet."},
    };
    for (const Case& c : cases) {
        test::ui().clear();
        test::ui().answerBox(IDOK);
        FileBitmap b(c.name);
        EXPECT_EQ(b.Handle(), nullptr) << c.text;
        EXPECT_EQ(b.Size(), Dimension(0, 0)) << c.text;
        ASSERT_EQ(test::ui().boxes().size(), 1u) << c.text;
        EXPECT_EQ(test::ui().boxes()[0].caption, "Zorv foutmelding");
        EXPECT_EQ(test::ui().boxes()[0].text, c.text);
    }
}

TEST(FileBitmap, OnlyBitmapFilesLoad) {
    FileBitmap b(Value(saved("foto.png", "png", 3, 3)));
    EXPECT_EQ(b.Handle(), nullptr);
    EXPECT_TRUE(test::ui().calls().empty());
}

}  // namespace
}  // namespace zorv
