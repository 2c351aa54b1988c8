/*
 * Text is converted between Windows-1252 bytes, UTF-8 and QString, with separate functions for
 * ordinary text and for file paths. Ordinary text turns what the code page can't hold into
 * question marks. Paths keep such characters and stray bytes in marked forms, which only the path
 * functions turn back. Widget text additionally changes line ends.
 */
#include "platform/runtime/cp1252.h"

#include <gtest/gtest.h>

#include <QLabel>

using namespace zorv;

TEST(Cp1252, EveryByteRoundTripsThroughUtf8AndQString) {
    // All 256 values are used, including zero and the bytes to which Windows-1252 gives no
    // character, so the mapping must lose none of them in either direction.
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(utf8ToAnsi(ansiToUtf8(all)), all);
    EXPECT_EQ(fromQString(toQString(all)), all);
}

TEST(Cp1252, MapsTheHighBytesToTheirCharacters) {
    struct Case {
        unsigned char byte;
        const char* utf8;
    } cases[] = {
        {0x80, "\xE2\x82\xAC"},  // euro sign
        {0x8A, "\xC5\xA0"},      // S caron
        {0x93, "\xE2\x80\x9C"},  // left double quote
        {0x9F, "\xC5\xB8"},      // Y diaeresis
        {0xE9, "\xC3\xA9"},      // e acute
        {0xFF, "\xC3\xBF"},
    };
    for (const auto& c : cases) {
        // The cast to int makes a failure print the byte's number instead of a raw character.
        EXPECT_EQ(ansiToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8) << int(c.byte);
        EXPECT_EQ(utf8ToAnsi(c.utf8), std::string(1, static_cast<char>(c.byte))) << int(c.byte);
    }
}

TEST(Cp1252, CharactersOutsideTheCodePageAndBrokenUtf8BecomeQuestionMarks) {
    struct Case {
        const char* utf8;
        const char* ansi;
    } cases[] = {
        {"a\xE2\x82\xAC"
         "b",
         "a\x80"
         "b"},
        {"\xE4\xB8\xAD", "?"},      // a CJK character
        {"\xF0\x9F\x98\x80", "?"},  // an emoji (outside the BMP)
        {"x\xC3", "x?"},            // cut-off sequence
        {"\xC0\xAF", "??"},         // overlong
        {"\xED\xA0\x80", "???"},    // surrogate half
        {"\xFF", "?"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
    // The emoji takes two UTF-16 units in the QString, yet the pair must count as one character
    // and give a single question mark.
    EXPECT_EQ(fromQString(QString::fromUtf8("\xF0\x9F\x98\x80z")), "?z");
}

TEST(Cp1252, AccentedTextReachesAWidgetUnharmed) {
    const std::string ansi = "Caf\xE9 cr\xE8me \x80 5\r\nna\xEFve";
    // The widget form has bare line feeds, so the carriage return is dropped here and has to be
    // put back by fromWidgetText for the last comparison to hold.
    QLabel label(toWidgetText(ansi));
    EXPECT_EQ(label.text(), QString::fromUtf8("Café crème € 5\nnaïve"));
    EXPECT_EQ(fromWidgetText(label.text()), ansi);
}

TEST(Cp1252, ConversionsIntoABufferReplaceWhatItHeld) {
    std::string out = "old contents that are longer than the result";
    // 0x81 has no character in Windows-1252; it becomes U+0081, written C2 81, so that it can
    // return as the same byte.
    zorv::ansiToUtf8("Caf\xE9 \x80\x81", out);
    EXPECT_EQ(out, "Caf\xC3\xA9 \xE2\x82\xAC\xC2\x81");
    // The copy keeps the source apart from the destination, since out is overwritten by the next
    // call.
    const std::string utf8 = out;
    zorv::utf8ToAnsi(utf8, out);
    EXPECT_EQ(out, "Caf\xE9 \x80\x81");
    zorv::utf8ToAnsi("x\xE2\x82", out);  // cut short
    EXPECT_EQ(out, "x??");
    zorv::ansiToUtf8("", out);
    EXPECT_EQ(out, "");
}

TEST(Cp1252, PathsKeepEveryCharacterAndByteOfTheFileSystem) {
    struct Case {
        const char* what;
        std::string os;  // the path as the file system holds it
    } cases[] = {
        {"Cyrillic folder", "/tmp/\xD0\x94\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5/nwind.mdb"},
        {"accented, in Windows-1252", "/tmp/Caf\xC3\xA9/a.dbf"},
        {"a character above the BMP", "/tmp/\xF0\x9F\x98\x80.dbf"},
        {"bytes that are not UTF-8", "/tmp/\xFF\xFE\x80.dbf"},
        {"the marker characters themselves",
         "/tmp/\xC2\x81\xC2\x8D"
         "8D.dbf"},
        {"euro sign", "/tmp/\xE2\x82\xAC.dbf"},
    };
    for (const auto& c : cases) {
        // In the library form, a character outside the code page is 0x81 followed by its UTF-8
        // bytes, and a byte that isn't UTF-8 is 0x8D followed by two hex digits.
        const std::string path = pathFromUtf8(c.os);
        EXPECT_EQ(pathToUtf8(path).bytes(), c.os) << c.what;
        // A QString can't hold stray bytes: QString::fromUtf8 turns them into U+FFFD. For that
        // case the expected path is therefore built from the replaced text, while the other cases
        // must return exactly.
        EXPECT_EQ(pathFromQString(pathToQString(path)),
                  c.what == std::string("bytes that are not UTF-8")
                      ? pathFromUtf8(QString::fromUtf8(c.os).toStdString())
                      : path)
            << c.what;
    }
    // The name is taken apart as text: "/" and the extension stay plain bytes.
    const std::string cyr = pathFromUtf8("/tmp/\xD0\x94/x.DBF");
    // Code that splits a path at "/" or tests its extension works on the library text directly, so
    // the marks must not alter these plain characters.
    EXPECT_EQ(cyr.substr(cyr.size() - 4), ".DBF");
    EXPECT_NE(cyr.find("/x.DBF"), std::string::npos);
}

TEST(Cp1252, PathsShowTheirCharactersAndBecomeQuestionMarksOnlyInAnsiText) {
    const std::string path = pathFromUtf8("/d/\xD0\x94\xC3\xA9.xls");
    EXPECT_EQ(pathToQString(path), QString::fromUtf8("/d/\xD0\x94\xC3\xA9.xls"));
    EXPECT_EQ(pathToWidgetText(path + "\r\n"), QString::fromUtf8("/d/\xD0\x94\xC3\xA9.xls\n"));
    // The Cyrillic letter has no Windows-1252 byte and becomes "?", but the accented e has one and
    // stays 0xE9. The result can't be turned back into the path.
    EXPECT_EQ(pathForAnsi(path), "/d/?\xE9.xls");
    // Ordinary text is untouched by the path marks.
    EXPECT_EQ(pathFromUtf8("plain/Caf\xC3\xA9"), "plain/Caf\xE9");
    EXPECT_EQ(utf8ToAnsi("/d/\xD0\x94.xls"), "/d/?.xls");
}

// Data text that happens to look like a kept path character or byte is
// converted byte by byte and comes back unchanged; only paths read the forms back.
TEST(Cp1252, DataTextIsNeverReadAsAPathForm) {
    struct Case {
        const char* what;
        std::string ansi;
        std::string utf8;
    } cases[] = {
        {"0x8D and two hex digits",
         "\x8D"
         "DATU",
         "\xC2\x8D"
         "DATU"},
        {"0x81 and UTF-8 bytes", "\x81\xD0\x96", "\xC2\x81\xC3\x90\xE2\x80\x93"},
        {"both at the end", "x\x8D\x81", "x\xC2\x8D\xC2\x81"},
    };
    // Each text resembles a path mark, such as 0x8D followed by "DA". Reading it as one would
    // shorten it to the single byte 0xDA and corrupt stored data.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ansiToUtf8(c.ansi), c.utf8);
        EXPECT_EQ(utf8ToAnsi(ansiToUtf8(c.ansi)), c.ansi);
        std::string buffer = "old contents";
        ansiToUtf8(c.ansi, buffer);
        EXPECT_EQ(buffer, c.utf8);
        EXPECT_EQ(toQString(c.ansi), QString::fromUtf8(c.utf8));
        EXPECT_EQ(fromQString(toQString(c.ansi)), c.ansi);
        EXPECT_EQ(fromWidgetText(toWidgetText(c.ansi)), c.ansi);
    }
    // the path forms are read back there
    EXPECT_EQ(pathToUtf8("\x8D"
                         "DA")
                  .bytes(),
              "\xDA");
    EXPECT_EQ(pathToQString("\x81\xD0\x96"), QString::fromUtf8("\xD0\x96"));
}
