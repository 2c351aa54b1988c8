/*
 * Checks how a DBF header mark selects a code page and how text is converted between that page,
 * Windows-1252 and UTF-8. Characters that the target lacks become question marks, so a conversion
 * to Windows-1252 can lose text that the UTF-8 form keeps.
 */
#include "platform/dbf/code_page.h"

#include "support/zorv_test.h"

using zorv::CodePage;

// Different marks may lead to one page, such as 0x64 and 0x1F to 852; 0x00 and 0xF0 end at 1252.
TEST(CodePage, HeaderMarksNameTheirCodePage) {
    const struct {
        uint8_t mark;
        int number;
    } cases[] = {{0x00, 1252}, {0x01, 437}, {0x02, 850},  {0x03, 1252}, {0x57, 1252}, {0x64, 852},
                 {0x65, 866},  {0x1F, 852}, {0xC8, 1250}, {0xC9, 1251}, {0x7B, 932},  {0xF0, 1252}};
    for (const auto& c : cases)
        EXPECT_EQ(CodePage::fromMark(c.mark).number(), c.number) << int(c.mark);
}

TEST(CodePage, ConvertsToWindows1252AndBack) {
    const CodePage oem = CodePage::fromNumber(437);
    // é ü Ä in 437, and a box-drawing line that Windows-1252 lacks.
    const std::string file = "\x82\x81\x8E\xC4 ok";
    // The box-drawing byte \xC4 becomes "?" here, while toUtf8 keeps it.
    EXPECT_EQ(oem.toAnsi(file), "\xE9\xFC\xC4? ok");
    EXPECT_EQ(oem.toUtf8(file), "éüÄ─ ok");
    EXPECT_EQ(oem.fromAnsi("\xE9\xFC\xC4\x80 ok"), "\x82\x81\x8E? ok");

    const CodePage ansi = CodePage::fromMark(0x03);
    EXPECT_TRUE(ansi.isAnsi());
    EXPECT_EQ(ansi.toAnsi("\x80\xE9"), "\x80\xE9");
    EXPECT_EQ(ansi.toUtf8("\x80\xE9"), "€é");

    const CodePage cyr = CodePage::fromNumber(1251);
    EXPECT_EQ(cyr.toUtf8("\xC0\xE1"), "Аб");
    EXPECT_EQ(cyr.toAnsi("\xC0\xE1"), "??");
}

TEST(CodePage, MultiByteCodePageKeepsTextWhole) {
    const CodePage sjis = CodePage::fromNumber(932);
    ASSERT_EQ(sjis.number(), 932);
    const std::string text = "\x93\xfa\x96\x7b ABC";  // 日本 ABC
    EXPECT_EQ(sjis.toUtf8(text), "日本 ABC");
    // Each two-byte character gives one "?", not one per byte.
    EXPECT_EQ(sjis.toAnsi(text), "?? ABC");
    EXPECT_EQ(sjis.fromAnsi("ABC"), "ABC");
    // A cut-off lead byte gives "?" instead of failing.
    EXPECT_EQ(sjis.toUtf8("A\x93"), "A?");
}
