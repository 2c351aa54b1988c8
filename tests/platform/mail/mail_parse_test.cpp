/*
 * Feeds raw mail texts to CEmail::fromMime and compares the header, subject, addresses, date,
 * bodies and attachment list it fills in. Expected texts are Windows-1252 bytes, while file names
 * on disk are UTF-8. Given a folder, fromMime creates it when needed, writes the attachments there
 * and lists their full paths; without one it lists bare names and writes nothing. The helpers
 * build the mails and look at what landed on disk, and the later tests turn to broken, huge and
 * hostile input.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "platform/mail/mail_message.h"
#include "platform/mail/mime_addresses.h"
#include "platform/runtime/cp1252.h"
#include "support/outside_ascii.h"
#include "support/zorv_test.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;

// Mails are written with "\n" here for readability; real ones come with CR LF.
std::string crlf(std::string_view text) {
    // Puts a CR before every LF without looking at what precedes it, so text that already has CR
    // LF would come out as CR CR LF. Pass text with bare "\n" only.
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string fileMode(const fs::path& path) {
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link is not followed to its target. The mask
    // keeps the nine permission bits and drops the file type, which makes a regular file with mode
    // 0600 read as "600".
    if (::lstat(path.c_str(), &st) != 0) return "missing";
    char mode[8];
    std::snprintf(mode, sizeof mode, "%o", st.st_mode & 0777);
    return mode;
}

std::vector<std::string> folderNames(const fs::path& dir) {
    std::vector<std::string> names;
    // The iterator gives entries in no particular order, so they are sorted to compare with a
    // fixed list. It does not go into subfolders, and it throws when the folder does not exist.
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A mail with one attachment of the given Content-Disposition line.
std::string mailWithAttachment(const std::string& disposition,
                               const std::string& data = "aGFsbG8=") {
    // The default data is base64 for "hallo", which the callers expect to read back from disk. The
    // disposition goes in as the last header of the second part, and the line break before "--B--"
    // belongs to the boundary and not to the data.
    return crlf(
        "From: a@example.org\nSubject: s\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"B\"\n\n--B\nContent-Type: text/plain\n\ntekst\n"
        "--B\nContent-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n" +
        disposition + "\n\n" + data + "\n--B--\n");
}

TEST(MailParse, APlainMailGivesItsFields) {
    const std::string raw = crlf(
        "Return-Path: <piet@example.org>\n"
        "From: \"Puk, Piet\" <piet@example.org>\n"
        "To: een@example.org, \"Twee\" <twee@example.org>\n"
        "Cc: Drie <drie@example.org>\n"
        "Bcc: vier@example.org\n"
        "Subject: Verslag van\n de vergadering\n"
        "Date: Tue, 16 Dec 2008 10:05:09 +0100\n"
        "\n"
        "Regel 1\n\nRegel 3\n");
    const CEmail mail = CEmail::fromMime(raw);
    // The expected header stops before the CR LF that ends the Date line, so neither that line
    // break nor the empty line is part of MailHeader.
    EXPECT_EQ(mail.MailHeader, raw.substr(0, raw.find("\r\n\r\n")))
        << "the header stays as it came, folding included";
    EXPECT_EQ(mail.Subject, "Verslag van de vergadering");
    // The comma inside the quotes is part of the name and does not start a second address.
    EXPECT_EQ(mail.FromName, "Puk, Piet");
    EXPECT_EQ(mail.FromAddress, "piet@example.org");
    EXPECT_EQ(mail.DestList, (std::vector<std::string>{"een@example.org", "twee@example.org"}));
    EXPECT_EQ(mail.CCList, std::vector<std::string>{"drie@example.org"});
    EXPECT_EQ(mail.BCCList, std::vector<std::string>{"vier@example.org"});
    EXPECT_EQ(mail.TimeStamp, "Tue, 16 Dec 2008 10:05:09 +0100");
    EXPECT_EQ(mail.MailDate, Date::fromYmd(2008, 12, 16));
    EXPECT_EQ(mail.MailTime, "10:05:09");
    EXPECT_EQ(mail.MailBody, "Regel 1\r\n\r\nRegel 3\r\n");
    EXPECT_EQ(mail.BodyHtml, "");
    EXPECT_TRUE(mail.AttachmentFileList.empty());
}

TEST(MailParse, AnLfOnlyMailGetsCrLfInHeaderAndBody) {
    // This text does not go through crlf(), because the bare line feeds are what is tested.
    const CEmail mail = CEmail::fromMime(
        "From: a@example.org\nSubject: Lang\n  gevouwen\nX-Een: 1\n\nRegel 1\nRegel 2\n");
    EXPECT_EQ(mail.MailHeader, "From: a@example.org\r\nSubject: Lang\r\n  gevouwen\r\nX-Een: 1");
    EXPECT_EQ(mail.Subject, "Lang  gevouwen") << "unfolding takes out the line break only";
    EXPECT_EQ(mail.MailBody, "Regel 1\r\nRegel 2\r\n");
}

TEST(MailParse, AlternativeMailsGivePlainTextAndHtml) {
    const std::string alternative = crlf(
        "From: a@example.org\nSubject: s\nMIME-Version: 1.0\n"
        "Content-Type: multipart/alternative; boundary=\"ALT\"\n\n"
        "Voorwoord dat niemand ziet\n--ALT\nContent-Type: text/plain; charset=utf-8\n\nPlat\n"
        "--ALT\nContent-Type: text/html; charset=utf-8\n\n<p>Opgemaakt</p>\n--ALT--\n");
    CEmail mail = CEmail::fromMime(alternative);
    // Inside a multipart the line break before the next boundary belongs to that boundary, so
    // "Plat" has no CR LF at its end. The single-part mail below keeps its final line break. The
    // text before the first "--ALT" is dropped.
    EXPECT_EQ(mail.MailBody, "Plat");
    EXPECT_EQ(mail.BodyHtml, "<p>Opgemaakt</p>");
    EXPECT_TRUE(mail.AttachmentFileList.empty());

    // Without a plain part the HTML text is the body too.
    mail = CEmail::fromMime(crlf("From: a@example.org\nContent-Type: text/html\n\n<b>Vet</b>\n"));
    EXPECT_EQ(mail.MailBody, "<b>Vet</b>\r\n");
    EXPECT_EQ(mail.BodyHtml, "<b>Vet</b>\r\n");
}

TEST(MailParse, AttachmentsAreSavedDecodedBesideTheBody) {
    // An alternative part nested in a mixed one, followed by two attachments and a second inline
    // text. The first plain text becomes the body; "tweede tekst" is neither added to it nor
    // listed as an attachment, as it has no name and is marked inline.
    const std::string raw = crlf(
        "From: a@example.org\nSubject: Bijlagen\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"MIX\"\n\n"
        "--MIX\nContent-Type: multipart/alternative; boundary=\"ALT\"\n\n"
        "--ALT\nContent-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: "
        "quoted-printable\n\nZie bijlage, caf=E9\n--ALT\nContent-Type: text/html\n\n<p>Zie</p>\n"
        "--ALT--\n"
        "--MIX\nContent-Type: application/pdf; name=\"rapport.pdf\"\n"
        "Content-Transfer-Encoding: base64\nContent-Disposition: attachment; "
        "filename=\"rapport.pdf\"\n\nJVBERi0xLjQKAP8=\n"
        "--MIX\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: "
        "quoted-printable\nContent-Disposition: attachment; "
        "filename=\"=?UTF-8?Q?lijst_=C3=A9.txt?=\"\n\n"
        "regel=3Dwaarde=\nvervolg\n"
        "--MIX\nContent-Type: text/plain\nContent-Disposition: inline\n\ntweede tekst\n--MIX--\n");
    const fs::path dir = test::tempDir() / "bijlagen";
    const CEmail mail = CEmail::fromMime(raw, test::osPath(dir));
    EXPECT_EQ(mail.MailBody, "Zie bijlage, caf\xE9");
    EXPECT_EQ(mail.BodyHtml, "<p>Zie</p>");
    // The second path is joined as a string because its name is given in Windows-1252: é is the
    // one byte E9 here and the two bytes C3 A9 in the file name on disk.
    ASSERT_EQ(mail.AttachmentFileList, (std::vector<std::string>{(dir / "rapport.pdf").string(),
                                                                 dir.string() + "/lijst \xE9.txt"}))
        << "paths are Windows-1252 texts; on disk the name is UTF-8";
    // The length is given because the data holds a NUL, at which a plain literal would stop: nine
    // bytes of text, the NUL and FF make 11.
    EXPECT_EQ(test::readFile(dir / "rapport.pdf"), std::string("%PDF-1.4\n\0\xFF", 11));
    // "=3D" decodes to "=", and the "=" at the end of the line is a soft break that joins "waarde"
    // and "vervolg".
    EXPECT_EQ(test::readFile(dir / "lijst \xC3\xA9.txt"), "regel=waardevervolg");
    // Saved attachments can be read and written by their owner and by nobody else.
    EXPECT_EQ(fileMode(dir / "rapport.pdf"), "600");
    EXPECT_EQ(fileMode(dir / "lijst \xC3\xA9.txt"), "600");

    // Without a folder: the names only, nothing written.
    const fs::path before = test::tempDir();
    // The folder already holds what the first half of the test saved, so the check compares its
    // names before and after instead of expecting it to be empty.
    const auto namesBefore = folderNames(before);
    const CEmail listed = CEmail::fromMime(raw);
    EXPECT_EQ(listed.AttachmentFileList,
              (std::vector<std::string>{"rapport.pdf", "lijst \xE9.txt"}));
    EXPECT_EQ(folderNames(before), namesBefore);
    EXPECT_EQ(listed.MailBody, mail.MailBody);
}

TEST(MailParse, AForwardedMailIsAnAttachmentAndANamelessInlinePartIsNot) {
    const fs::path dir = test::tempDir() / "door";
    const CEmail mail = CEmail::fromMime(
        crlf("From: a@example.org\nSubject: Fw: oud\nContent-Type: multipart/mixed; boundary=B\n\n"
             "--B\nContent-Type: text/plain\n\nZie onder\n"
             "--B\nContent-Type: image/png\nContent-Disposition: inline\n\nPNG\n"
             "--B\nContent-Type: message/rfc822\nContent-Disposition: attachment\n\n"
             "From: b@example.org\nSubject: oud\n\nOude tekst\n--B--\n"),
        test::osPath(dir));
    // The forwarded mail has a subject of its own, which must not replace the outer one.
    EXPECT_EQ(mail.Subject, "Fw: oud");
    EXPECT_EQ(mail.MailBody, "Zie onder") << "the forwarded text is no body";
    // The part has no file name, so it gets the default name "bijlage", with ".eml" for a mail.
    // The inline image has no name either and is left out of the list.
    ASSERT_EQ(mail.AttachmentFileList, std::vector<std::string>{(dir / "bijlage.eml").string()});
    const std::string saved = test::readFile(dir / "bijlage.eml");
    EXPECT_NE(saved.find("Subject: oud"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Oude tekst"), std::string::npos) << saved;
}

TEST(MailParse, QuotedPrintableBodiesAreDecoded) {
    const CEmail mail = CEmail::fromMime(
        crlf("From: a@example.org\nContent-Type: text/plain; charset=utf-8\n"
             "Content-Transfer-Encoding: quoted-printable\n\n"
             "Einde met blank=20\nEen lange regel die hier =\ndoorloopt\nPrijs =E2=82=AC 5\n"));
    // "=20" protects a blank at the end of a line, so it stays. The lone "=" joins two lines, and
    // the bytes E2 82 AC are the euro sign in UTF-8, which is 80 in Windows-1252.
    EXPECT_EQ(mail.MailBody,
              "Einde met blank \r\nEen lange regel die hier doorloopt\r\nPrijs \x80 5\r\n");
}

TEST(MailParse, CharsetsBecomeWindows1252) {
    struct Case {
        const char* what;
        std::string headers;
        std::string body;
        std::string subject;
        std::string text;
    };
    // The euro sign shows the conversion best: E2 82 AC in UTF-8 and A4 in ISO-8859-15 both become
    // 80. Blanks between two adjacent encoded words vanish, so the one before "crème" comes from
    // the "_". A character that Windows-1252 lacks becomes "?". Without a declared charset, bytes
    // that are valid UTF-8 are converted and others stay: in "cr\xE8me" the E8 would need
    // continuation bytes, and "m" is none.
    const std::vector<Case> cases = {
        {"UTF-8 body, Q-encoded subject",
         "Subject: =?UTF-8?Q?Caf=C3=A9?=\nContent-Type: text/plain; charset=UTF-8\n",
         "cr\xC3\xA8me \xE2\x82\xAC", "Caf\xE9", "cr\xE8me \x80"},
        {"ISO-8859-1 body, B-encoded subject",
         "Subject: =?ISO-8859-1?B?Q2Fm6Q==?=\nContent-Type: text/plain; charset=iso-8859-1\n",
         "cr\xE8me", "Caf\xE9", "cr\xE8me"},
        {"Windows-1252 body", "Subject: Prijs\nContent-Type: text/plain; charset=windows-1252\n",
         "\x80 5 \x93ok\x94", "Prijs", "\x80 5 \x93ok\x94"},
        {"ISO-8859-15 euro", "Subject: x\nContent-Type: text/plain; charset=iso-8859-15\n", "\xA4",
         "x", "\x80"},
        {"base64 UTF-8 body",
         "Subject: x\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n",
         "w6nDqA==", "x", "\xE9\xE8"},
        {"two encoded words and text around them",
         "Subject: Re: =?UTF-8?Q?Caf=C3=A9?= =?ISO-8859-1?Q?_cr=E8me?= morgen\n", "t",
         "Re: Caf\xE9 cr\xE8me morgen", "t"},
        {"a character outside Windows-1252", "Subject: =?UTF-8?B?4oiR?=\n", "t", "?", "t"},
        {"undeclared UTF-8", "Subject: Caf\xC3\xA9\n", "cr\xC3\xA8me", "Caf\xE9", "cr\xE8me"},
        {"undeclared 8-bit that is no UTF-8", "Subject: Caf\xE9\n", "cr\xE8me", "Caf\xE9",
         "cr\xE8me"},
        {"an unknown charset keeps the bytes",
         "Subject: =?x-onbekend?Q?a?=\nContent-Type: text/plain; charset=x-onbekend\n", "cr\xE8me",
         "a", "cr\xE8me"},
    };
    for (const auto& c : cases) {
        const CEmail mail =
            CEmail::fromMime(crlf("From: a@example.org\n" + c.headers + "\n" + c.body));
        // c.headers ends in a line break, so the "\n" added after it makes the empty line. The
        // body has no final line break, and none is added to the text.
        EXPECT_EQ(mail.Subject, c.subject) << c.what;
        EXPECT_EQ(mail.MailBody, c.text) << c.what;
    }
}

TEST(MailParse, DatesAreReadInTheSendersZone) {
    struct Case {
        std::string header;
        std::string stamp;
        Date date;
        std::string time;
    };
    // Date and time are taken as written and not moved to UTC or local time. 29 Feb 2008 12:00
    // +1300 is 28 Feb 23:00 in UTC, yet both fields keep the sender's values. The stamp loses the
    // blanks around it but keeps a comment such as "(NZDT)". A date that cannot be read leaves the
    // stamp empty too, not just the date and time.
    const std::vector<Case> cases = {
        {"Date: Tue, 16 Dec 2008 23:30:00 +0100", "Tue, 16 Dec 2008 23:30:00 +0100",
         Date::fromYmd(2008, 12, 16), "23:30:00"},
        {"Date: 16 Dec 2008 01:02:03 -0800", "16 Dec 2008 01:02:03 -0800",
         Date::fromYmd(2008, 12, 16), "01:02:03"},
        {"Date:   Wed, 1 Jan 2025 00:00:59 GMT  ", "Wed, 1 Jan 2025 00:00:59 GMT",
         Date::fromYmd(2025, 1, 1), "00:00:59"},
        {"Date: Fri, 29 Feb 2008 12:00:00 +1300 (NZDT)", "Fri, 29 Feb 2008 12:00:00 +1300 (NZDT)",
         Date::fromYmd(2008, 2, 29), "12:00:00"},
        {"Date: gisteren na de lunch", "", Date(), ""},
        {"Date:", "", Date(), ""},
        {"X-Geen-Datum: 1", "", Date(), ""},
    };
    for (const auto& c : cases) {
        const CEmail mail = CEmail::fromMime(crlf("From: a@example.org\n" + c.header + "\n\nt\n"));
        EXPECT_EQ(mail.TimeStamp, c.stamp) << c.header;
        EXPECT_EQ(mail.MailDate, c.date) << c.header;
        EXPECT_EQ(mail.MailTime, c.time) << c.header;
    }
}

TEST(MailParse, TheRecipientsNamesCanBeAsked) {
    const std::string header = crlf(
        "From: x@example.org\nTo: een@example.org, \"Twee, T.\" <twee@example.org>,\n"
        " =?UTF-8?Q?J=C3=A9?= <je@example.org>, Groep: lid@example.org;");
    const auto to = mimeMailboxes(header, "To");
    // Four mailboxes: the quoted comma in "Twee, T." does not split, the folded line continues the
    // same field, and the group "Groep" gives its member instead of an entry of its own.
    ASSERT_EQ(to.size(), 4u);
    EXPECT_EQ(to[0].name, "");
    EXPECT_EQ(to[0].address, "een@example.org");
    EXPECT_EQ(to[1].name, "Twee, T.");
    EXPECT_EQ(to[2].name, "J\xE9");
    EXPECT_EQ(to[3].address, "lid@example.org");
    // A field that is not in the header gives an empty list.
    EXPECT_TRUE(mimeMailboxes(header, "Cc").empty());
}

// --- mails that are broken or made to harm -----------------------------------

TEST(MailParse, AHeaderWithoutItsEmptyLineEndsAtTheFirstLineThatIsNoField) {
    const CEmail mail =
        CEmail::fromMime(crlf("From: a@example.org\nSubject: Geen lege regel\nHallo daar,\n"
                              "X-Lijkt: een veld\n\nTweede alinea\n"));
    // "Hallo daar," has no colon and is no folded line, so the header ends before it. "X-Lijkt:
    // een veld" looks like a field but comes later and stays in the body.
    EXPECT_EQ(mail.MailHeader, "From: a@example.org\r\nSubject: Geen lege regel");
    EXPECT_EQ(mail.Subject, "Geen lege regel");
    EXPECT_EQ(mail.MailBody, "Hallo daar,\r\nX-Lijkt: een veld\r\n\r\nTweede alinea\r\n");

    // Only header lines, no body at all.
    const CEmail bare = CEmail::fromMime("Subject: Alleen kop");
    EXPECT_EQ(bare.MailHeader, "Subject: Alleen kop");
    EXPECT_EQ(bare.Subject, "Alleen kop");
    EXPECT_EQ(bare.MailBody, "");
}

TEST(MailParse, EmptyAndHeaderlessInputGiveEmptyFields) {
    const CEmail empty = CEmail::fromMime("");
    EXPECT_TRUE(empty.MailHeader.empty() && empty.MailBody.empty() && empty.Subject.empty());
    const CEmail text = CEmail::fromMime("gewoon tekst\nzonder kop\n");
    // The first line is already no field, so the header is empty and the whole text becomes the
    // body, with its line feeds made CR LF.
    EXPECT_EQ(text.MailHeader, "");
    EXPECT_EQ(text.MailBody, "gewoon tekst\r\nzonder kop\r\n");
}

TEST(MailParse, ABoundaryThatNeverEndsKeepsWhatCameBeforeTheEnd) {
    const fs::path dir = test::tempDir() / "b";
    const CEmail mail = CEmail::fromMime(
        crlf("From: a@example.org\nSubject: Afgebroken\nContent-Type: multipart/mixed; "
             "boundary=Z\n\n"
             "--Z\nContent-Type: text/plain\n\nBegin\n--Z\nContent-Type: application/octet-stream\n"
             "Content-Disposition: attachment; filename=half.bin\n\nabc"),
        test::osPath(dir));
    EXPECT_EQ(mail.Subject, "Afgebroken");
    EXPECT_EQ(mail.MailBody, "Begin");
    // The end of the input closes the open part, so the attachment is still listed and saved with
    // the bytes that did arrive.
    ASSERT_EQ(mail.AttachmentFileList, std::vector<std::string>{(dir / "half.bin").string()});
    EXPECT_EQ(test::readFile(dir / "half.bin"), "abc");

    // A boundary that is never even opened: nothing of the body is a part.
    const CEmail never = CEmail::fromMime(
        crlf("Subject: x\nContent-Type: multipart/mixed; boundary=NOOIT\n\nzomaar tekst\n"));
    EXPECT_EQ(never.Subject, "x");
    EXPECT_TRUE(never.AttachmentFileList.empty());
}

TEST(MailParse, AFiveMegabyteHeaderIsReadWithoutHanging) {
    // One field folded about 228,000 times: each round adds 23 bytes with one fold. Code that
    // copies the rest of the header at each fold would take time that grows with the square of the
    // size and make this test hang.
    std::string raw = "From: a@example.org\r\nSubject: Groot\r\nX-Vulling: ";
    while (raw.size() < 5 * 1024 * 1024) raw += "abcdefghij\r\n abcdefghij";
    raw += "\r\nDate: 16 Dec 2008 10:00:00 +0000\r\n\r\nTekst\r\n";
    const CEmail mail = CEmail::fromMime(raw);
    // The 11 bytes taken off are the line break after the Date field, the empty line and "Tekst"
    // with its line break: 2 + 2 + 5 + 2.
    EXPECT_EQ(mail.MailHeader, raw.substr(0, raw.size() - 11));
    EXPECT_EQ(mail.Subject, "Groot");
    // Date stands after the filler, so reading it shows that the parser got past the long field.
    EXPECT_EQ(mail.MailTime, "10:00:00");
    EXPECT_EQ(mail.MailBody, "Tekst\r\n");
}

TEST(MailParse, BadEncodingsGiveWhatCanBeRead) {
    struct Case {
        const char* what;
        std::string headers;
        std::string body;
        std::string text;
    };
    // Characters outside the base64 alphabet are skipped: "aGFs!!bG8=" reads as "aGFsbG8=". In
    // "aGFsbG" the group "aGFs" gives "hal" and the unfinished group "bG" is dropped. Escapes
    // without two hex digits stay as they are, and so do the bytes of a part that is not the UTF-8
    // it claims to be: C3 must be followed by a continuation byte, not by "(".
    const std::vector<Case> cases = {
        {"base64 with foreign characters", "Content-Transfer-Encoding: base64\n", "aGFs!!bG8=\n",
         "hallo"},
        {"base64 cut short: the whole bytes", "Content-Transfer-Encoding: base64\n", "aGFsbG",
         "hal"},
        {"quoted-printable with bad escapes", "Content-Transfer-Encoding: quoted-printable\n",
         "a=ZZb=4\n", "a=ZZb=4\r\n"},
        {"an unknown transfer encoding", "Content-Transfer-Encoding: x-raar\n", "tekst\n",
         "tekst\r\n"},
        {"invalid UTF-8 in a UTF-8 part", "Content-Type: text/plain; charset=utf-8\n", "a\xC3(b\n",
         "a\xC3(b\r\n"},
    };
    for (const auto& c : cases) {
        const CEmail mail =
            CEmail::fromMime(crlf("From: a@example.org\n" + c.headers + "\n" + c.body));
        EXPECT_EQ(mail.MailBody, c.text) << c.what;
    }
    const CEmail badWord =
        CEmail::fromMime(crlf("Subject: =?UTF-8?B?!!!?= en =?UTF-8?Q?=ZZ?=\n\nt"));
    // The exact text for undecodable words is left open; the subject just must not be lost.
    EXPECT_FALSE(badWord.Subject.empty());
}

TEST(MailParse, NulBytesDoNotCutOrBreakTheMail) {
    // An array with its size, because a string built from a plain pointer would end at "voor". The
    // 1 taken off is the NUL the compiler adds. When editing, put no digit from 0 to 7 right after
    // "\0": it would become part of the escape.
    static const char bytes[] =
        "From: a@example.org\r\nSubject: voor\0na\r\nX-Nul: \0\r\n\r\nbegin\0eind\r\n";
    const std::string raw(bytes, sizeof bytes - 1);
    const CEmail mail = CEmail::fromMime(raw);
    // NUL bytes are taken out and the text on both sides is joined, in header and body alike.
    EXPECT_EQ(mail.MailHeader, "From: a@example.org\r\nSubject: voorna\r\nX-Nul: ");
    EXPECT_EQ(mail.MailBody, "begineind\r\n");
    EXPECT_EQ(mail.FromAddress, "a@example.org");
}

TEST(MailParse, DeeplyNestedPartsDoNotCrash) {
    std::string multiparts = "From: a@example.org\r\nSubject: Diep\r\n";
    // Each round opens a multipart inside the previous one and none is closed, so a parser that
    // recurses without a limit could run out of stack. The checks cover the outer subject and the
    // empty attachment list, not the innermost text.
    for (int i = 0; i < 2000; ++i)
        multiparts += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) +
                      "\r\n\r\n--b" + std::to_string(i) + "\r\n";
    multiparts += "Content-Type: text/plain\r\n\r\nOnderin\r\n";
    CEmail mail = CEmail::fromMime(multiparts);
    EXPECT_EQ(mail.Subject, "Diep");
    EXPECT_TRUE(mail.AttachmentFileList.empty());

    // Mails forwarded inside mails, 2000 deep: one attachment, the outer forwarded mail.
    std::string messages = "From: a@example.org\r\nSubject: Doorgestuurd\r\n";
    // Each round ends inside an open header, so the Content-Type of the next round joins the
    // "Subject: laag" before it and nests one mail deeper. The line break added after the loop
    // ends the innermost header.
    for (int i = 0; i < 2000; ++i)
        messages += "Content-Type: message/rfc822\r\n\r\nSubject: laag\r\n";
    messages += "\r\nOnderin\r\n";
    mail = CEmail::fromMime(messages);
    EXPECT_EQ(mail.Subject, "Doorgestuurd");
    EXPECT_EQ(mail.MailBody, "");
    EXPECT_TRUE(mail.AttachmentFileList.empty()) << "an inline forwarded mail without a name";
}

TEST(MailParse, AttachmentNamesStayInsideTheFolder) {
    struct Case {
        std::string disposition;
        std::string saved;
    };
    // Names that would escape point into the test's own folder, never at system files.
    const fs::path outside = test::tempDir() / "buiten";
    // What is kept is the part after the last slash or backslash, so the first two names lose
    // their way to "buiten". The doubled backslash in the mail is an escape for one. ".." and
    // empty names become "bijlage", and device names get a "_", whatever their case or extension.
    // Control characters vanish, "?" becomes "_", and blanks and dots at the ends are stripped.
    // The 300 letters are cut to 176, which with ".txt" makes 180.
    const std::vector<Case> cases = {
        {"Content-Disposition: attachment; filename=\"../buiten/passwd\"", "passwd"},
        {"Content-Disposition: attachment; filename=\"" + (outside / "x").string() + "\"", "x"},
        {"Content-Disposition: attachment; filename=\"a\\\\b\"", "b"},
        {"Content-Disposition: attachment; filename=\"..\"", "bijlage"},
        {"Content-Disposition: attachment; filename=\"CON\"", "_CON"},
        {"Content-Disposition: attachment; filename=\"lpt1.txt\"", "_lpt1.txt"},
        {"Content-Disposition: attachment; filename=\"\"", "bijlage"},
        {"Content-Disposition: attachment", "bijlage"},
        {"Content-Disposition: attachment; filename*=utf-8''x%01%0Ay%3F.txt", "xy_.txt"},
        {"Content-Disposition: attachment; filename=\" .verborgen. \"", "verborgen"},
        {"Content-Disposition: attachment; filename=\"" + std::string(300, 'a') + ".txt\"",
         std::string(176, 'a') + ".txt"},
    };
    for (const auto& c : cases) {
        const fs::path dir = test::tempDir() / "namen";
        // Several cases save as "bijlage". Without an empty start the later ones would find that
        // name taken and get a number.
        fs::remove_all(dir);
        const CEmail mail = CEmail::fromMime(mailWithAttachment(c.disposition), test::osPath(dir));
        EXPECT_EQ(mail.AttachmentFileList, std::vector<std::string>{(dir / c.saved).string()})
            << c.disposition;
        // The folder must hold this one file and nothing else, so a stray second file fails the
        // test too.
        EXPECT_EQ(folderNames(dir), std::vector<std::string>{c.saved}) << c.disposition;
        EXPECT_EQ(test::readFile(dir / c.saved), "hallo") << c.disposition;
    }
    EXPECT_FALSE(fs::exists(outside));
}

// An attachment name as a mail program writes it (RFC 2231, UTF-8).
std::string encodedName(std::string_view utf8) {
    std::string out = "Content-Disposition: attachment; filename*=utf-8''";
    for (const char c : utf8) {
        char hex[4];
        // Every byte is escaped, ASCII included: "." becomes "%2E". The cast keeps bytes from 80
        // up positive; where char is signed, C3 would otherwise print as FFFFFFC3 and be cut to
        // "%FF". Three characters and the closing NUL fill the buffer exactly.
        std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
        out += hex;
    }
    return out;
}

TEST(MailParse, AttachmentsKeepNamesOutsideAsciiInFolderAndName) {
    for (const char* name : test::kOutsideAsciiNames) {
        SCOPED_TRACE(name);
        const fs::path dir = test::tempDir() / name;
        const std::string file = std::string(name) + ".txt";
        const CEmail mail =
            CEmail::fromMime(mailWithAttachment(encodedName(file)), test::osPath(dir));
        ASSERT_EQ(mail.AttachmentFileList.size(), 1u);
        // The listed path is in the program's own text form, so pathToUtf8 must give back the
        // exact bytes on disk, for the folder as well as the file name.
        EXPECT_EQ(pathToUtf8(mail.AttachmentFileList[0]).bytes(), (dir / file).string());
        EXPECT_EQ(folderNames(dir), std::vector<std::string>{file});
        EXPECT_EQ(test::readFile(dir / file), "hallo");
    }
    // A long name is cut between letters, so what lands on disk is still UTF-8.
    std::string longName;
    for (int i = 0; i < 100; ++i) longName += "\xD0\xB6";
    const fs::path dir = test::tempDir() / "lang";
    const CEmail mail =
        CEmail::fromMime(mailWithAttachment(encodedName(longName + ".txt")), test::osPath(dir));
    // The limit counts bytes, not letters: 100 letters of two bytes are 200 bytes, and the 176
    // that remain are 88 whole letters.
    const std::string saved = longName.substr(0, 176) + ".txt";
    ASSERT_EQ(mail.AttachmentFileList.size(), 1u);
    EXPECT_EQ(pathToUtf8(mail.AttachmentFileList[0]).bytes(), (dir / saved).string());
    EXPECT_EQ(folderNames(dir), std::vector<std::string>{saved});
}

TEST(MailParse, SavedAttachmentsNeverReplaceAFile) {
    const fs::path dir = test::tempDir() / "dubbel";
    fs::create_directories(dir);
    test::writeFile(dir / "al.txt", "van tevoren");
    const fs::path outside = test::tempDir() / "buiten.txt";
    test::writeFile(outside, "buiten");
    // The link lies inside the folder but points outside it. Writing to "link.txt" by name would
    // follow it and overwrite "buiten.txt".
    fs::create_symlink(outside, dir / "link.txt");

    const std::string raw = crlf(
        "From: a@example.org\nContent-Type: multipart/mixed; boundary=B\n\n"
        "--B\nContent-Disposition: attachment; filename=twee.txt\n\neen\n"
        "--B\nContent-Disposition: attachment; filename=twee.txt\n\ntwee\n"
        "--B\nContent-Disposition: attachment; filename=al.txt\n\nnieuw\n"
        "--B\nContent-Disposition: attachment; filename=link.txt\n\nkwaad\n--B--\n");
    const CEmail mail = CEmail::fromMime(raw, test::osPath(dir));
    // A taken name gets a number before its extension. It counts as taken when an earlier
    // attachment of the same mail, an existing file or a link has it.
    EXPECT_EQ(
        mail.AttachmentFileList,
        (std::vector<std::string>{(dir / "twee.txt").string(), (dir / "twee (2).txt").string(),
                                  (dir / "al (2).txt").string(), (dir / "link (2).txt").string()}));
    EXPECT_EQ(test::readFile(dir / "twee.txt"), "een");
    EXPECT_EQ(test::readFile(dir / "twee (2).txt"), "twee");
    EXPECT_EQ(test::readFile(dir / "al.txt"), "van tevoren");
    EXPECT_EQ(test::readFile(outside), "buiten");
    EXPECT_EQ(test::readFile(dir / "link (2).txt"), "kwaad");

    // The same mail again: every name is taken, so each gets the next number.
    const CEmail again = CEmail::fromMime(raw, test::osPath(dir));
    // "twee.txt" and "twee (2).txt" are left from the first run, so the two attachments with that
    // name take 3 and 4.
    EXPECT_EQ(again.AttachmentFileList[0], (dir / "twee (3).txt").string());
    EXPECT_EQ(again.AttachmentFileList[1], (dir / "twee (4).txt").string());

    // Without a folder the names are made unique among themselves.
    EXPECT_EQ(CEmail::fromMime(raw).AttachmentFileList,
              (std::vector<std::string>{"twee.txt", "twee (2).txt", "al.txt", "link.txt"}));
}

}  // namespace
}  // namespace zorv
