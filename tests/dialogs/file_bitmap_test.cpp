// Bitmaps loaded from bitmap files.

#include "lib/dialogs/file_bitmap.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "platform/runtime/os_path.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

// Returns the full path of the new picture. It checks with EXPECT and not ASSERT, because ASSERT
// can only be used in functions that return nothing.
std::string saved(const char* name, const char* format, int w, int h) {
    const std::string path = (test::tempDir() / name).string();
    QImage image(w, h, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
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
    // Destroying a second time is allowed: the handle is already null and nothing is left to
    // release.
    b.Destroy();
    // A bitmap that loads leaves no box or other call to the UI service.
    EXPECT_TRUE(test::ui().calls().empty());
}

TEST(FileBitmap, HoldsNoBitmapAfterAComplaint) {
    const std::string missing = (test::tempDir() / "weg.bmp").string();
    // A name that is no text, such as 12, or that holds only blanks counts as no name at all; only
    // a real name gets as far as the search for the file.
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
        // The calls of the previous case are dropped first, so exactly one box can be expected
        // each time.
        test::ui().clear();
        test::ui().answerBox(IDOK);
        // The constructor itself loads and complains. It still yields a usable object, with a null
        // handle and size 0 by 0.
        FileBitmap b(c.name);
        EXPECT_EQ(b.Handle(), nullptr) << c.text;
        EXPECT_EQ(b.Size(), Dimension(0, 0)) << c.text;
        ASSERT_EQ(test::ui().boxes().size(), 1u) << c.text;
        EXPECT_EQ(test::ui().boxes()[0].caption, "Zorv foutmelding");
        EXPECT_EQ(test::ui().boxes()[0].text, c.text);
    }
}

// A bitmap loads under any name, also one that is not UTF-8 (Latin-1 on
// disk); a file that is there but is no bitmap says so.
TEST(FileBitmap, LoadsOnlyBitmapsAndTellsWhatItCannotRead) {
    struct Case {
        std::string name;  // as the file system spells it
        const char* format;
        bool loads;
    } cases[] = {
        {"caf\xE9.bmp", "bmp", true},
        {"\xE6\x97\xA5\xE6\x9C\xAC.bmp", "bmp", true},
        {"caf\xE9.png", "png", false},
        {"foto.png", "png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ui().clear();
        // The picture is first made in memory and then written as plain bytes, so the file gets
        // exactly the name in the table, also where that is not valid UTF-8.
        QImage image(5, 3, QImage::Format_RGB32);
        image.fill(Qt::green);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, c.format));
        // The name is passed on in the program's own spelling of paths, and the message below must
        // repeat it in that same spelling.
        const std::string name =
            pathFromUtf8(test::writeFile(test::tempDir() / c.name, bytes.toStdString()).string());
        // An answer is put ready only where a box is expected.
        if (!c.loads) test::ui().answerBox(IDOK);
        FileBitmap b{Value(name)};
        EXPECT_EQ(b.Size(), c.loads ? Dimension(5, 3) : Dimension(0, 0));
        if (c.loads) {
            EXPECT_TRUE(test::ui().calls().empty());
            continue;
        }
        EXPECT_EQ(b.Handle(), nullptr);
        ASSERT_EQ(test::ui().boxes().size(), 1u);
        EXPECT_EQ(test::ui().boxes()[0].caption, "Zorv foutmelding");
        EXPECT_EQ(test::ui().boxes()[0].text,
                  "Bestand " + name + " is geen bitmap of kan niet gelezen worden.");
    }
}

}  // namespace
}  // namespace zorv
