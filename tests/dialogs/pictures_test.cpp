// Image file sizes and copies in another format.

#include "lib/dialogs/pictures.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <csignal>
#include <filesystem>
#include <set>

#include "lib/general/message.h"
#include "platform/runtime/os_path.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;

/// Writes a `w` by `h` picture in `format` under `name` in the test's folder; returns the path.
std::string picture(const std::string& name, const char* format, int w = 7, int h = 3) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(200, 10, 10));
    // Encoding into memory first lets `format` alone decide the content, so the name may
    // contradict it, such as PNG data under "f.peg".
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed encoding marks the test as failed but does not stop it; the file is still written
    // with whatever bytes there are.
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return test::writeFile(test::tempDir() / name, bytes.toStdString()).string();
}

/// The format the file's content is in, whatever its name says ("" when it is no image).
std::string formatOf(const std::string& path) {
    QBuffer buffer;
    buffer.setData(QByteArray::fromStdString(test::readFile(path)));
    // The reader gets a buffer without a file name, so it has to recognise the format from the
    // bytes. It opens the buffer itself.
    QImageReader reader(&buffer);
    return reader.format().toStdString();
}

/// The size of the picture in the file, read by its content.
QSize sizeOf(const std::string& path) {
    QBuffer buffer;
    buffer.setData(QByteArray::fromStdString(test::readFile(path)));
    QImageReader reader(&buffer);
    // Decodes the whole picture instead of trusting its header; a file that does not decode gives
    // a 0 by 0 size.
    return reader.read().size();
}

/// The names in a folder as the file system spells them.
std::set<std::string> onDisk(const fs::path& dir) {
    // A set compares without regard to the order in which the folder is listed, and one file too
    // many makes the comparison fail.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

TEST(PictureDimension, ReadsTheSizeOfAcceptedFiles) {
    struct Case {
        const char* name;
        const char* format;
    } cases[] = {
        {"a.png", "png"}, {"b.jpeg", "jpeg"}, {"c.JPG", "jpeg"},
        {"d.bmp", "bmp"}, {"e.tif", "tiff"},  {"f.peg", "png"},  // a piece of a listed word passes
    };
    for (const Case& c : cases) {
        // Width and height differ, so swapping them would show.
        const Dimension d = PictureDimension(picture(c.name, c.format, 7, 3));
        EXPECT_EQ(d.Width(), 7) << c.name;
        EXPECT_EQ(d.Height(), 3) << c.name;
    }
    // A picture that can be measured leads to no box, question or trace.
    EXPECT_TRUE(test::ui().calls().empty());
}

TEST(PictureDimension, AccentedFileName) {
    // The name on disk is UTF-8; the library's text is Windows-1252.
    const std::string onDisk = picture("caf\xC3\xA9.png", "png", 4, 2);
    // The same name as the library spells it: the accented letter is the single byte E9 here and
    // the two bytes C3 A9 on disk.
    const std::string ansi = (test::tempDir() / "caf").string() + "\xE9.png";
    EXPECT_EQ(PictureDimension(ansi), Dimension(4, 2)) << onDisk;
    EXPECT_TRUE(PictureSaveAs(ansi, "Format(BMP)"));
    EXPECT_EQ(formatOf((test::tempDir() / "caf\xC3\xA9.BMP").string()), "bmp");
}

// Names outside Windows-1252 and one that is not UTF-8 (Latin-1 bytes on
// disk): the picture is measured and its copy written under exactly the name
// asked for; nothing else appears in the folder and nothing is told.
TEST(PictureDimension, NamesOutsideWindows1252AndNotUtf8) {
    // Cyrillic and Japanese names in UTF-8, then two names with a lone high byte, which is not
    // valid UTF-8.
    const std::string names[] = {
        "\xD0\xBA\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0",
        "\xE6\x97\xA5\xE6\x9C\xAC", "caf\xE9", "a\xFF"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const fs::path dir = test::tempDir() / "names";
        // Starts each name with an empty folder, since the check further down lists everything in
        // it.
        fs::remove_all(dir);
        // The file is written under its raw bytes; pathFromUtf8 turns that path into the text form
        // the library takes.
        const std::string source = pathFromUtf8(picture("names/" + name + ".png", "png", 4, 2));
        EXPECT_EQ(PictureDimension(source), Dimension(4, 2));
        EXPECT_TRUE(PictureSaveAs(source, "Format(BMP)"));
        // Exactly the source and its copy: a file under a changed or replaced spelling would turn
        // up as an extra name.
        EXPECT_EQ(onDisk(dir), (std::set<std::string>{name + ".png", name + ".BMP"}));
        EXPECT_EQ(formatOf((dir / (name + ".BMP")).string()), "bmp");
        EXPECT_EQ(sizeOf((dir / (name + ".BMP")).string()), QSize(4, 2));
        EXPECT_TRUE(test::ui().calls().empty());
    }
}

// Every picture that cannot be read is told to the user, not only in test mode.
TEST(PictureDimension, ReportsWhatItCannotRead) {
    const std::string missing = (test::tempDir() / "weg.png").string();
    // The content is a proper PNG, so the refusal rests on the extension alone. The next file does
    // the same without any extension.
    const std::string doc = picture("brief.doc", "png");
    const std::string noExt = picture("zonder", "png");
    const std::string junk =
        test::writeFile(test::tempDir() / "rommel.png", "geen plaatje").string();
    struct Case {
        std::string file;
        std::string text;
    } cases[] = {
        {missing, "Bestand " + missing + " bestaat niet."},
        {doc, "De extensie van bestand " + doc + " is niet voorzien."},
        {noExt, "De extensie van bestand " + noExt + " is niet voorzien."},
        {junk, "Bestand " + junk + " is niet te lezen door DIBCreateFromPTR()."},
    };
    for (const Case& c : cases) {
        test::ui().clear();
        // The answer has to be ready before the call that shows the box.
        test::ui().answerBox(IDOK);
        const Dimension d = PictureDimension(c.file);
        EXPECT_EQ(d.Width(), 0) << c.file;
        EXPECT_EQ(d.Height(), 0) << c.file;
        // Stops here unless there is exactly one call, because the first one is read right after.
        ASSERT_EQ(test::ui().calls().size(), 1u) << c.file;
        const UiCall& box = test::ui().calls()[0];
        EXPECT_FALSE(box.trace);
        EXPECT_EQ(box.caption, "Zorv waarschuwing");
        // The message has two parts with a blank line between them: the reason, which differs per
        // case, and then what could not be done.
        EXPECT_EQ(box.text, c.text + "\r\n\r\nAfmeting kan niet worden opgehaald.");
    }
}

TEST(PictureSaveAs, WritesTheChosenFormatBesideTheFile) {
    struct Case {
        const char* code;
        const char* extension;
        const char* format;
    } cases[] = {
        {"JPG", "JPG", "jpeg"}, {"PNG", "PNG", "png"}, {"TIFF", "TIFF", "tiff"},
        {"DIB", "DIB", "bmp"},  {"BMP", "BMP", "bmp"}, {"GIF", "DIB", "bmp"},  // any other: DIB
    };
    for (const Case& c : cases) {
        // The base name keeps everything up to the last point.
        const std::string source = picture("foto.v2.png", "png", 5, 4);
        // For the JPG case this is "foto.v2.JPG": just the last "png" is replaced, and the new
        // extension is in capitals.
        const std::string target = (test::tempDir() / "foto.v2.").string() + c.extension;
        // The code stands between other words, so it has to be found inside the option text and
        // not only at its start.
        EXPECT_TRUE(PictureSaveAs(source, std::string("OPTIE Format(") + c.code + ") EN"))
            << c.code;
        EXPECT_EQ(formatOf(target), c.format) << c.code;
        EXPECT_EQ(sizeOf(target), QSize(5, 4)) << c.code;
        // DIB and GIF both write "foto.v2.DIB"; a copy left from the first would hide that the
        // second wrote nothing.
        fs::remove(target);
    }
    EXPECT_TRUE(test::ui().calls().empty()) << "no question with Format(";
}

TEST(PictureSaveAs, ReplacesTheSourceWhenTheFormatNamesItsOwnExtension) {
    // BMP data under a JPG name: afterwards the file holds JPEG data.
    const std::string source = picture("A.JPG", "bmp", 6, 2);
    // The target name equals the source name here, so the picture has to be read before its own
    // file is replaced.
    EXPECT_TRUE(PictureSaveAs(source, "Format(JPG)"));
    EXPECT_EQ(formatOf(source), "jpeg");
    EXPECT_EQ(sizeOf(source), QSize(6, 2));
}

TEST(PictureSaveAs, AsksForTheFormat) {
    const std::string source = picture("vraag.bmp", "bmp");
    // Choices count from 1, so 2 is "PNG formaat" in the list below; 0 stands for cancelling.
    test::ui().answerChoice(2);
    EXPECT_TRUE(PictureSaveAs(source));
    const auto choices = test::ui().callsOf(UiCall::Kind::Choice);
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].caption, "Kies formaat");
    EXPECT_EQ(choices[0].text, "Kies het formaat waarin " + source + " moet worden opgeslagen.");
    EXPECT_EQ(choices[0].choices,
              (std::vector<std::string>{"JPEG formaat", "PNG formaat", "TIFF formaat",
                                        "DIB formaat", "BMP formaat"}));
    EXPECT_EQ(formatOf((test::tempDir() / "vraag.PNG").string()), "png");

    // Cancelled: nothing written, no message.
    test::ui().clear();
    test::ui().answerChoice(0);
    EXPECT_FALSE(PictureSaveAs(source));
    // The one call is the question itself, so cancelling brings no warning after it.
    EXPECT_EQ(test::ui().calls().size(), 1u);
    EXPECT_FALSE(fs::exists(test::tempDir() / "vraag.JPG"));
}

TEST(PictureSaveAs, WarnsWhenTheNewFileCannotBeWritten) {
    const std::string source = picture("blok.png", "png");
    fs::create_directory(test::tempDir() / "blok.BMP");  // a folder where the new file should go
    test::ui().answerBox(IDOK);
    // The source reads well and the format is known, so the refusal can come just from the folder
    // standing in the way.
    EXPECT_FALSE(PictureSaveAs(source, "Format(BMP)"));
    const auto boxes = test::ui().boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Zorv waarschuwing");
    // This message names both the source and the target, unlike the ones about reading, which name
    // the source alone.
    EXPECT_EQ(boxes[0].text, "Bestand " + source + " is niet op te slaan als " +
                                 (test::tempDir() / "blok.BMP").string() +
                                 ".\r\n\r\nBestand kan niet worden opgeslagen.");
}

TEST(PictureSaveAs, AFailingWriteLeavesTheSourceAndIsReported) {
    // A photo larger than the files this process may write: converting it onto
    // itself fails part way through.
    QImage photo(400, 300, QImage::Format_RGB32);
    // Fast-changing colours compress badly, which keeps the files well above the size limit used
    // below.
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(x * 7, y * 13, x ^ y));
    const std::string source = (test::tempDir() / "A.JPG").string();
    ASSERT_TRUE(photo.save(QString::fromStdString(source), "jpeg", 95));
    // If the source fitted within 4096 bytes, writing it again might succeed under the limit and
    // the test would prove nothing.
    ASSERT_GT(fs::file_size(source), 4096u);
    // Keeps the exact bytes, because a damaged or re-encoded source could still pass as a valid
    // picture.
    const std::string before = test::readFile(source);

    // The size limit holds for a whole process, so it is set in a child; the test program itself
    // goes on without it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past 4096 bytes returns an error instead of killing the
        // child, so the code under test gets to handle it.
        const rlimit small{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &small);
        test::ui().answerBox(IDOK);
        const bool result = PictureSaveAs(source, "Format(PNG)");  // PNG of this photo: larger
        const auto boxes = test::ui().boxes();
        // The child's test results do not reach the parent, so what it finds is kept in plain
        // values and handed over in the exit code.
        const bool told = boxes.size() == 1 &&
                          boxes[0].text == "Bestand " + source + " is niet op te slaan als " +
                                               (test::tempDir() / "A.PNG").string() +
                                               ".\r\n\r\nBestand kan niet worden opgeslagen.";
        test::ui().answerBox(IDOK);
        // Second attempt, now with the source itself as the target: a half-finished write would
        // cost the user the original.
        const bool onItself = PictureSaveAs(source, "Format(JPG)");
        ::_exit((result ? 1 : 0) | (told ? 0 : 2) | (onItself ? 4 : 0));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code has meaning only if the child ended by itself; one killed by a signal stops
    // the test here.
    ASSERT_TRUE(WIFEXITED(status));
    // Each bit stands for one fault and 0 means all is well. A code of 6, for example, is 2 + 4:
    // the first failure was not told, and the write onto the source claimed success.
    EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "a failed write is no success";
    EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "the failure is told";
    EXPECT_EQ(WEXITSTATUS(status) & 4, 0) << "a failed write onto the source is no success";
    // Both attempts are over by now, so the bytes must have survived the one aimed at this very
    // file.
    EXPECT_EQ(test::readFile(source), before) << "the source is whole";
    EXPECT_FALSE(fs::exists(test::tempDir() / "A.PNG"));
    for (const auto& e : fs::directory_iterator(test::tempDir()))
        EXPECT_EQ(e.path().filename().string().find(".zorv-"), std::string::npos)
            << "no pending file is left: " << e.path();
}

TEST(PictureDimension, ACameraSizedPhotoIsMeasuredAndConverted) {
    // 36 megapixels: more than Qt decodes by default.
    const int w = 7360, h = 4912;
    // One byte per pixel keeps the photo at 7360 x 4912 = 36,152,320 bytes, a quarter of what a
    // 32-bit image takes.
    QImage photo(w, h, QImage::Format_Grayscale8);
    photo.fill(128);
    const std::string source = (test::tempDir() / "GROOT.JPG").string();
    ASSERT_TRUE(photo.save(QString::fromStdString(source), "jpeg", 50));
    // Frees those pixels before the code under test decodes the photo itself.
    photo = QImage();

    const Dimension size = PictureDimension(source);
    EXPECT_EQ(size.Width(), w);
    EXPECT_EQ(size.Height(), h);
    EXPECT_TRUE(test::ui().calls().empty());

    const std::string copy = (test::tempDir() / "GROOT.jpeg").string();
    // The copy ends in ".jpeg", so converting it to JPG lands on GROOT.JPG, which already exists
    // and has to be replaced.
    fs::copy_file(source, copy);
    EXPECT_TRUE(PictureSaveAs(copy, "Format(JPG)"));
    QImageReader written(QString::fromStdString((test::tempDir() / "GROOT.JPG").string()));
    EXPECT_EQ(written.format(), "jpeg");
    // The reader takes the size from the file's header, so the large picture is not decoded once
    // more.
    EXPECT_EQ(written.size(), QSize(w, h));
}

TEST(PictureSaveAs, ReportsAMissingSource) {
    const std::string missing = (test::tempDir() / "weg.bmp").string();
    test::ui().answerBox(IDOK);
    EXPECT_FALSE(PictureSaveAs(missing, "Format(PNG)"));
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    // The reason reads as it does when measuring, but the closing sentence is the one for saving.
    EXPECT_EQ(test::ui().boxes()[0].text,
              "Bestand " + missing + " bestaat niet.\r\n\r\nBestand kan niet worden opgeslagen.");
}

TEST(PictureSaveAs, OpensTheNewFileWhenAsked) {
    // A stand-in for xdg-open that writes down what it was asked to open.
    const fs::path bin = test::tempDir() / "bin";
    const fs::path log = test::tempDir() / "geopend.txt";
    // The script writes each argument on a line of its own, so a path split into pieces would show
    // as several lines.
    const auto opener = test::writeFile(
        bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + log.string() + "'\n");
    ::chmod(opener.c_str(), 0755);
    // Copied into a string, because the text getenv points to may change with the next setenv.
    const std::string path = std::getenv("PATH");
    // The test's folder comes first in the search path, so this script is found before an
    // installed xdg-open.
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);

    const std::string source = picture("open.bmp", "bmp");
    EXPECT_TRUE(PictureSaveAs(source, "Format(PNG) OPEN"));
    // One line with the path of the new file, not of the source, and nothing else.
    EXPECT_EQ(test::readFile(log), (test::tempDir() / "open.PNG").string() + "\n");

    // With the old log gone, a log after the next call can only come from opening again.
    fs::remove(log);
    EXPECT_TRUE(PictureSaveAs(source, "Format(JPG)"));
    EXPECT_FALSE(fs::exists(log)) << "opened without OPEN";
    // The environment belongs to the whole test program, so later tests need the old search path
    // back.
    setenv("PATH", path.c_str(), 1);
}

TEST(ImageLibrary, IsAlwaysThere) {
    EXPECT_TRUE(InitializeImageLibrary());
    EXPECT_TRUE(ImageLibraryIsLoaded());
    // Freeing reports success but does not unload anything: the library still counts as loaded
    // afterwards.
    EXPECT_TRUE(FreeImageLibrary());
    EXPECT_TRUE(ImageLibraryIsLoaded());
}

}  // namespace
}  // namespace zorv
