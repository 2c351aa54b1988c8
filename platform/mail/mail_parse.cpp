// Taking a received mail apart with GMime.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <set>

#include "platform/mail/mail_message.h"
#include "platform/mail/mime_handle.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

// --- the header as it came -------------------------------------------------

bool isFieldLine(std::string_view line) {
    // A field name is one or more printable ASCII characters other than the colon. Bytes from 0x80
    // up end the name too, whether char is signed or not.
    size_t i = 0;
    while (i < line.size() && line[i] > ' ' && line[i] < 127 && line[i] != ':') ++i;
    // A line that starts with a blank or a colon has no name, so it is no field.
    if (i == 0) return false;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // Blanks are accepted between name and colon: "Subject : x" is a field, "Hello there: x" is
    // not, because a second word follows the first.
    return i < line.size() && line[i] == ':';
}

// GMime takes time that grows with the square of a field's length; a field
// this long is kept in the raw header but not parsed.
constexpr size_t kMaxParsedField = 64 * 1024;

// The two header texts differ in more than their line ends: a field over kMaxParsedField is
// present in header and missing from forParser.
struct RawSplit {
    std::string header;     // lines joined by CR LF
    std::string forParser;  // the fields GMime gets, each line ended by CR LF
    size_t bodyStart = 0;   // offset of the body in the raw text
};

// The header ends at the first empty line, or at the first line that is
// neither a header field nor the continuation of one.
RawSplit splitRaw(std::string_view raw) {
    RawSplit split;
    std::string field;
    // Flushes the field collected so far, folded lines and their CR LF included, so the limit
    // counts the whole field. With nothing collected, as at the first field, it adds nothing.
    auto endField = [&] {
        if (field.size() <= kMaxParsedField) split.forParser += field;
        field.clear();
    };
    size_t pos = 0;
    while (pos < raw.size()) {
        size_t eol = raw.find('\n', pos);
        // Without a final line feed, the end of line and the start of the next one both become
        // raw.size(), which handles the last line and ends the loop.
        const size_t next = eol == std::string_view::npos ? raw.size() : eol + 1;
        if (eol == std::string_view::npos) eol = raw.size();
        std::string_view line = raw.substr(pos, eol - pos);
        // Only one CR goes, so mails with LF and with CR LF line ends give the same result.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The empty line belongs to neither side: pos moves past it before the loop stops.
        if (line.empty()) {
            pos = next;
            break;
        }
        // The very first line has no field to continue. If it starts with a blank it fails the
        // field test below, and the whole mail becomes body.
        const bool continuation = pos > 0 && (line[0] == ' ' || line[0] == '\t');
        // pos still points at the start of this line, so the line is kept as the first one of the
        // body.
        if (!continuation && !isFieldLine(line)) break;
        if (!continuation) endField();
        if (pos > 0) split.header += "\r\n";
        split.header.append(line);
        field.append(line);
        field += "\r\n";
        pos = next;
    }
    // The last field has no following field to flush it.
    endField();
    // This empty line ends the header for GMime, also when the mail had none, so the body can be
    // appended directly.
    split.forParser += "\r\n";
    split.bodyStart = pos;
    return split;
}

// --- texts ----------------------------------------------------------------

std::string crLf(std::string_view text) {
    std::string out;
    // Leaves room for one added CR per 32 characters before the string has to grow.
    out.reserve(text.size() + text.size() / 32);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\0') continue;
        // Only a line feed without a CR before it gets one: "a\nb\r\n" becomes "a\r\nb\r\n".
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

// ASCII bytes mean the same in UTF-8 and Windows-1252, which lets toAnsi() return them without
// conversion.
bool isAscii(std::string_view bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Undeclared or unreadable text: UTF-8 when it is valid UTF-8, else Windows-1252 as it stands.
std::string guessAnsi(const mime::MimeApi& g, std::string_view bytes) {
    // With a length given, g_utf8_validate also rejects text that holds a NUL byte, so such text
    // takes the path below.
    if (g.g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr))
        return utf8ToAnsi(bytes);
    return std::string(bytes);
}

// Gives Windows-1252 whatever charset was declared. A declared charset that cannot be used does
// not lose the text: each failure ends in guessAnsi().
std::string toAnsi(const mime::MimeApi& g, std::string_view bytes, const char* declared) {
    if (isAscii(bytes)) return std::string(bytes);
    const std::string charset = declared ? Lower(AllTrim(declared)) : std::string();
    // These labels are tested against the bytes rather than believed. An e-acute sent as C3 A9
    // passes as UTF-8 and is converted; a lone E9 does not and is kept.
    if (charset.empty() || charset == "us-ascii" || charset == "utf-8" || charset == "utf8")
        return guessAnsi(g, bytes);
    // ISO-8859-1 is read as Windows-1252, which differs only in 0x80 to 0x9F, where it has
    // printable characters such as the euro sign instead of control codes.
    if (charset == "windows-1252" || charset == "cp1252" || charset == "iso-8859-1" ||
        charset == "latin1")
        return std::string(bytes);
    iconv_t cd = g.g_mime_iconv_open("UTF-8", charset.c_str());
    // iconv reports a charset it does not know with the value -1, not with null.
    if (cd == reinterpret_cast<iconv_t>(-1)) return guessAnsi(g, bytes);
    // The converted text is GLib memory, so Owned releases it with g_free.
    mime::Owned<char> utf8(g.g_mime_iconv_strndup(cd, bytes.data(), bytes.size()));
    g.g_mime_iconv_close(cd);
    return utf8 ? utf8ToAnsi(utf8.get()) : guessAnsi(g, bytes);
}

// The content of a part, transfer-decoded.
std::string decodedContent(const mime::MimeApi& g, GMimePart* part) {
    // The content stays the property of the part, so it gets no owning handle.
    GMimeDataWrapper* content = g.g_mime_part_get_content(part);
    if (!content) return {};
    mime::Handle<GMimeStream> stream(g.g_mime_stream_mem_new());
    // Writing the wrapper out is what undoes base64 or quoted-printable; the memory stream
    // collects the decoded bytes.
    g.g_mime_data_wrapper_write_to_stream(content, stream.get());
    GByteArray* bytes =
        g.g_mime_stream_mem_get_byte_array(reinterpret_cast<GMimeStreamMem*>(stream.get()));
    // The byte array belongs to the stream, so the bytes are copied before the stream handle lets
    // go of it at return.
    return bytes ? std::string(reinterpret_cast<const char*>(bytes->data), bytes->len)
                 : std::string();
}

// Three steps in a fixed order: undo the transfer encoding, convert the charset, then repair line
// ends. crLf() looks at single bytes, so it must see converted text.
std::string partText(const mime::MimeApi& g, GMimePart* part) {
    const std::string bytes = decodedContent(g, part);
    return crLf(toAnsi(g, bytes,
                       g.g_mime_object_get_content_type_parameter(
                           reinterpret_cast<GMimeObject*>(part), "charset")));
}

// --- attachments ------------------------------------------------------------

constexpr size_t kMaxNameBytes = 180;  // UTF-8 bytes, room left for " (n)" in a 255-byte name

// The bytes of a name on disk.
size_t utf8Size(std::string_view name) {
    return pathToUtf8(name).bytes().size();
}

// Windows reserves these names whatever extension follows, so only the part before the first dot
// counts: "con.txt" is tested as "CON".
bool isDeviceName(std::string_view base) {
    const std::string upper = Upper(base.substr(0, base.find('.')));
    static const std::set<std::string> fixed = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
    if (fixed.count(AllTrim(upper))) return true;
    // Exactly four characters, so "COM1" matches and "COM10" does not.
    return upper.size() == 4 && (upper.rfind("COM", 0) == 0 || upper.rfind("LPT", 0) == 0) &&
           upper[3] >= '0' && upper[3] <= '9';
}

// A name for an attachment that stays inside its folder and is valid on Windows too.
std::string safeName(std::string given) {
    // Keeps what follows the last slash or backslash, so "../../a.txt" and "C:\x\a.txt" both
    // become "a.txt".
    const size_t cut = given.find_last_of("/\\");
    if (cut != std::string::npos) given.erase(0, cut + 1);
    std::string name;
    for (const char c : given) {
        const auto u = static_cast<unsigned char>(c);
        // Control characters are dropped, while characters Windows forbids become underscores:
        // "a?b" turns into "a_b".
        if (u < 0x20 || u == 0x7F) continue;
        name += std::string_view("<>:\"|?*").find(c) != std::string_view::npos ? '_' : c;
    }
    // Leading dots and blanks go, which leaves nothing of ".." and turns ".profile" into
    // "profile". The loop after it does the same at the end, where Windows would drop them.
    const size_t first = name.find_first_not_of(". ");
    name = first == std::string::npos ? std::string() : name.substr(first);
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    // Reached by an empty name and by one of only dots and blanks; from here on the name is not
    // empty.
    if (name.empty()) name = "bijlage";
    // Tested after the trimming, because "con." only becomes a device name once its dot is gone.
    if (isDeviceName(name)) name = "_" + name;
    if (utf8Size(name) > kMaxNameBytes) {
        // An extension counts as such up to 16 bytes with its dot and then survives the cut. A
        // longer tail is treated as part of the base and may be cut.
        const size_t dot = name.rfind('.');
        std::string ext =
            dot != std::string::npos && name.size() - dot <= 16 ? name.substr(dot) : "";
        // Cut on the name as it lands on disk, whole characters at a time.
        std::string base = pathToUtf8(name.substr(0, name.size() - ext.size())).bytes();
        // The extension is charged against the limit first, so base and extension together end at
        // 180 bytes or fewer.
        while (!base.empty() && base.size() + utf8Size(ext) > kMaxNameBytes) {
            // Bytes of the form 10xxxxxx continue a character. They are removed first and the lead
            // byte after them, so a euro sign (E2 82 AC) goes as a whole.
            while (!base.empty() && (static_cast<unsigned char>(base.back()) & 0xC0) == 0x80)
                base.pop_back();
            if (!base.empty()) base.pop_back();
        }
        // Back to the encoding the extension is still in, so that both can be joined. The cut may
        // have bared a dot or blank at the end, hence the second trimming.
        base = pathFromUtf8(base);
        while (!base.empty() && (base.back() == '.' || base.back() == ' ')) base.pop_back();
        name = base + ext;
    }
    return name;
}

// "name.ext", "name (2).ext", "name (3).ext", ...
std::string numberedName(const std::string& name, int n) {
    if (n == 1) return name;
    const size_t dot = name.rfind('.');
    // The number goes before the last dot: "a.tar.gz" with 2 gives "a.tar (2).gz". A name without
    // a dot, or with one only at the start, gets it at the end.
    const size_t split = dot == std::string::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, split) + " (" + std::to_string(n) + ")" + name.substr(split);
}

bool writeAll(int fd, std::string_view data) {
    // write() may take fewer bytes than offered, so the remainder is offered again until nothing
    // is left.
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        // A signal came before anything was written; the same data is tried again.
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes written counts as failure, since repeating it could loop forever.
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Serves one mail. used_ keeps its attachments apart from each other, and exclusive creation keeps
// them apart from files already in the folder. With an empty folder nothing is written and only
// names are handed out.
class AttachmentSaver {
public:
    explicit AttachmentSaver(OsPath dir) : dir_(std::move(dir)) {
        if (dir_.empty()) return;
        // Mode 0700 is set only on a folder made here; an existing one keeps its mode.
        if (!os::is_directory(dir_) && os::create_directories(dir_)) os::chmod(dir_, 0700);
    }

    // The full path of the saved file (the name alone without a folder); "" when it failed.
    std::string save(const std::string& givenName, std::string_view data) {
        const std::string name = safeName(givenName);
        // A reference into the map, so the number reached is remembered and many attachments of
        // one name need not try from 1 again. A new entry is 0 and is raised to 1 in the loop.
        int& next = next_[name];
        for (next = std::max(next, 1); next < kMaxNumber; ++next) {
            const std::string candidate = numberedName(name, next);
            // Another attachment may have brought this name itself. After "a (2).txt" and "a.txt",
            // a second "a.txt" skips 2 and becomes "a (3).txt".
            if (used_.count(candidate)) continue;
            if (dir_.empty()) {
                used_.insert(candidate);
                return candidate;
            }
            const OsPath path = dir_ / pathToUtf8(candidate);
            // O_EXCL makes creation fail when the name exists, so no file is overwritten and no
            // symbolic link is followed.
            const int fd =
                os::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0) {
                // Only a name that is taken moves on to the next number; any other error would
                // most likely return with each number.
                if (errno == EEXIST) continue;
                return {};
            }
            const bool written = writeAll(fd, data);
            // Closed after a failed write too, so the descriptor does not leak. A failing close
            // can report a late write error and therefore counts as a failed save.
            const bool closed = ::close(fd) == 0;
            if (!written || !closed) {
                // An incomplete file is removed, and its name is not recorded as used.
                os::unlink(path);
                return {};
            }
            used_.insert(candidate);
            return pathFromUtf8(path);
        }
        return {};
    }

private:
    OsPath dir_;
    static constexpr int kMaxNumber = 100000;
    std::set<std::string> used_;       // names given to this mail's attachments
    std::map<std::string, int> next_;  // per name: the number to try next
};

// --- walking the parts ------------------------------------------------------

bool isType(const mime::MimeApi& g, GMimeObject* object, const char* type, const char* subtype) {
    GMimeContentType* ct = g.g_mime_object_get_content_type(object);
    return ct && g.g_mime_content_type_is_type(ct, type, subtype);
}

std::string messageText(const mime::MimeApi& g, GMimeMessage* message) {
    mime::Handle<GMimeStream> stream(g.g_mime_stream_mem_new());
    // Null options mean GMime's default format. The embedded message is written with its own
    // headers, so the result is a complete mail text.
    g.g_mime_object_write_to_stream(reinterpret_cast<GMimeObject*>(message), nullptr, stream.get());
    GByteArray* bytes =
        g.g_mime_stream_mem_get_byte_array(reinterpret_cast<GMimeStreamMem*>(stream.get()));
    return bytes ? std::string(reinterpret_cast<const char*>(bytes->data), bytes->len)
                 : std::string();
}

// Walks the part tree with a stack of its own, so deeply nested mails do not deepen the call
// stack. The first unnamed text/plain and the first unnamed text/html part become the bodies,
// named or marked parts become files, and the rest is skipped.
void readParts(const mime::MimeApi& g, GMimeObject* top, CEmail& mail, AttachmentSaver& saver) {
    bool havePlain = false, haveHtml = false;
    std::vector<GMimeObject*> todo = {top};
    while (!todo.empty()) {
        GMimeObject* object = todo.back();
        todo.pop_back();
        if (!object) continue;
        if (g.isA(object, g.g_mime_multipart_get_type())) {
            auto* multipart = reinterpret_cast<GMimeMultipart*>(object);
            // Children are pushed last to first, so the first is popped first. That keeps the
            // order of the mail, on which "first text part" and the attachment order depend.
            for (int i = g.g_mime_multipart_get_count(multipart) - 1; i >= 0; --i)
                todo.push_back(g.g_mime_multipart_get_part(multipart, i));
            continue;
        }
        const char* disposition = g.g_mime_object_get_disposition(object);
        const bool markedAttachment =
            disposition && g.g_ascii_strcasecmp(disposition, "attachment") == 0;
        if (g.isA(object, g.g_mime_message_part_get_type())) {
            const char* given =
                g.g_mime_object_get_content_disposition_parameter(object, "filename");
            // Some senders put the name only in the Content-Type header, so that is the second
            // place to look.
            if (!given) given = g.g_mime_object_get_content_type_parameter(object, "name");
            // A forwarded message without mark or name is passed over whole. Its parts are not
            // pushed, so its text cannot become the body of the outer mail.
            if (!markedAttachment && !(given && *given)) continue;
            GMimeMessage* inner =
                g.g_mime_message_part_get_message(reinterpret_cast<GMimeMessagePart*>(object));
            const std::string path =
                saver.save(given && *given ? pathFromUtf8(given) : "bijlage.eml",
                           inner ? messageText(g, inner) : "");
            // An attachment that could not be saved is left out of the list; reading goes on with
            // the next part.
            if (!path.empty()) mail.AttachmentFileList.push_back(path);
            continue;
        }
        if (!g.isA(object, g.g_mime_part_get_type())) continue;
        auto* part = reinterpret_cast<GMimePart*>(object);
        // GMime itself falls back from the disposition's filename to the Content-Type name here,
        // unlike for the message parts above.
        const char* fileName = g.g_mime_part_get_filename(part);
        // A name is enough to make a part an attachment, so an inline text part called "notes.txt"
        // is saved and does not become the body.
        if (markedAttachment || (fileName && *fileName)) {
            const std::string path = saver.save(fileName ? pathFromUtf8(fileName) : std::string(),
                                                decodedContent(g, part));
            if (!path.empty()) mail.AttachmentFileList.push_back(path);
        } else if (!havePlain && isType(g, object, "text", "plain")) {
            // The flag, not the text, records that a plain body was seen, so an empty first text
            // part still counts and a later one does not replace it.
            mail.MailBody = partText(g, part);
            havePlain = true;
        } else if (!haveHtml && isType(g, object, "text", "html")) {
            mail.BodyHtml = partText(g, part);
            haveHtml = true;
        }
    }
    // A mail with only HTML gets the HTML source as its plain body too; with neither, both are
    // empty.
    if (!havePlain) mail.MailBody = mail.BodyHtml;
}

std::vector<std::string> addresses(const mime::MimeApi& g, InternetAddressList* list) {
    std::vector<std::string> out;
    for (InternetAddressMailbox* mailbox : mime::mailboxes(g, list)) {
        const std::string address =
            CEmail::headerText(mime::ansi(g.internet_address_mailbox_get_addr(mailbox)));
        // Entries without an address are dropped, so the result can be shorter than the header's
        // list.
        if (!address.empty()) out.push_back(address);
    }
    return out;
}

void readDate(const mime::MimeApi& g, GMimeMessage* message, CEmail& mail) {
    GDateTime* date = g.g_mime_message_get_date(message);
    const char* value = g.g_mime_object_get_header(reinterpret_cast<GMimeObject*>(message), "Date");
    // Both the parsed date and the header's text are needed; if either is missing, all three date
    // fields keep their initial values.
    if (!date || !value) return;
    mail.TimeStamp = AllTrim(CEmail::headerText(mime::ansi(value)));
    // GMime keeps the sender's own zone in the date.
    mail.MailDate = Date::fromYmd(g.g_date_time_get_year(date), g.g_date_time_get_month(date),
                                  g.g_date_time_get_day_of_month(date));
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", g.g_date_time_get_hour(date),
                  g.g_date_time_get_minute(date), g.g_date_time_get_second(date));
    mail.MailTime = time;
}

}  // namespace

// Fills a mail from its raw text and, as a side effect, writes the attachments into attachmentDir.
// A failure to parse is not reported: the caller then gets header and body text only.
CEmail CEmail::fromMime(std::string_view raw, const OsPath& attachmentDir) {
    CEmail mail;
    RawSplit split = splitRaw(raw);
    // Taken from the full header, so fields too long for the parser are still visible here.
    mail.MailHeader = split.header;
    mail.MailHeader.erase(std::remove(mail.MailHeader.begin(), mail.MailHeader.end(), '\0'),
                          mail.MailHeader.end());

    // The body starts where the header fields stop, also when the empty line is missing.
    std::string text = std::move(split.forParser);
    text.append(raw.substr(split.bodyStart));
    // Without GMime, or when it makes no message of the text, the body is kept as it came.
    std::string missing;
    const mime::MimeApi* g = mime::mimeApi(missing);
    const auto options = g ? mime::parserOptions(*g) : nullptr;
    const auto message = g ? mime::parseMessage(*g, text, options.get()) : nullptr;
    // One test covers both cases, as the message is also null when the library could not be
    // opened.
    if (!message) {
        mail.MailBody = crLf(raw.substr(split.bodyStart));
        return mail;
    }

    mail.Subject = headerText(mime::ansi(g->g_mime_message_get_subject(message.get())));
    // The mailboxes point into the message and are valid only while it lives. When From names
    // several senders, only the first is used.
    const auto from = mime::mailboxes(*g, g->g_mime_message_get_from(message.get()));
    if (!from.empty()) {
        mail.FromName = headerText(
            mime::ansi(g->internet_address_get_name(reinterpret_cast<InternetAddress*>(from[0]))));
        mail.FromAddress = headerText(mime::ansi(g->internet_address_mailbox_get_addr(from[0])));
    }
    mail.DestList = addresses(*g, g->g_mime_message_get_to(message.get()));
    mail.CCList = addresses(*g, g->g_mime_message_get_cc(message.get()));
    mail.BCCList = addresses(*g, g->g_mime_message_get_bcc(message.get()));
    readDate(*g, message.get(), mail);

    // The saver lives for this one mail, so name numbering starts afresh with each mail.
    AttachmentSaver saver(attachmentDir);
    readParts(*g, g->g_mime_message_get_mime_part(message.get()), mail, saver);
    return mail;
}

}  // namespace zorv
