/*
 * Builds the MIME form of an outgoing mail from Windows-1252 texts. mimeText checks the addresses,
 * reads and encodes the attachments, writes the head and then wraps the body: plain text alone, or
 * plain and HTML as alternatives, and around that a mixed part when there are attachments. The
 * header helpers pass their text through headerText first, so a line break in it cannot start a
 * new header line. The output is assigned only at the end, so a failure leaves it as it was.
 */
#include "platform/mail/mail_message.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <iterator>
#include <random>
#include <sstream>

#include "platform/runtime/clock.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// Three bytes make a 24-bit number that is cut into four 6-bit letters; missing bytes count as 0
// and their places become "=". For "M" (0x4D) n is 0x4D0000, the indexes are 19 and 16, and the
// result is "TQ==".
std::string base64(std::string_view bytes, bool wrap) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t lineLen = 0;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const auto b = [&](size_t k) {
            return i + k < bytes.size() ? static_cast<unsigned char>(bytes[i + k]) : 0u;
        };
        const unsigned n = (b(0) << 16) | (b(1) << 8) | b(2);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
        lineLen += 4;
        // A line is full at 76 letters, which is 19 groups or 57 bytes. No break follows the last
        // group here, as the one after the loop ends the text.
        if (wrap && lineLen >= 76 && i + 3 < bytes.size()) {
            out += kCrLf;
            lineLen = 0;
        }
    }
    if (wrap) out += kCrLf;
    return out;
}

bool isAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// An RFC 2047 encoded text: UTF-8 in base64 words of at most 45 bytes, never
// splitting a character, folded onto continuation lines.
std::string encodedWords(std::string_view ansi) {
    const std::string utf8 = pathToUtf8(ansi).bytes();
    std::string out;
    size_t start = 0;
    while (start < utf8.size()) {
        // 45 bytes give 60 letters, 72 with the frame around them, which stays under the 75 that
        // RFC 2047 allows. The end then steps back off UTF-8 continuation bytes: with a two-byte
        // character at 44 and 45 it moves from 45 to 44.
        size_t end = std::min(start + 45, utf8.size());
        while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
        // Decoders drop the blank between two encoded words, so folding adds nothing to the text.
        if (!out.empty()) out += "\r\n ";
        out +=
            "=?UTF-8?B?" + base64(std::string_view(utf8).substr(start, end - start), false) + "?=";
        start = end;
    }
    return out;
}

// A header value: plain when it is printable ASCII, encoded words otherwise.
std::string headerValue(std::string_view ansi) {
    const std::string text = CEmail::headerText(ansi);
    // ASCII over 900 bytes is encoded too, because that folds it into short lines.
    if (isAscii(text) && text.size() <= 900) return text;
    return encodedWords(text);
}

// A display name before an address: quoted ASCII or encoded words.
std::string displayName(std::string_view ansi) {
    const std::string text = CEmail::headerText(ansi);
    // RFC 2047 forbids encoded words inside quotes, so these go out bare.
    if (!isAscii(text)) return encodedWords(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string dateHeader() {
    const std::time_t t = WallClock::to_time_t(clockNow());
    std::tm tm{};
    localtime_r(&t, &tm);
    static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Minutes east of UTC. The sign is printed on its own and the digits from the absolute value:
    // -210 gives "-0330".
    const long offset = tm.tm_gmtoff / 60;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[tm.tm_wday],
                  tm.tm_mday, months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                  tm.tm_sec, offset < 0 ? '-' : '+', std::labs(offset) / 60,
                  std::labs(offset) % 60);
    return buf;
}

std::string uniqueToken() {
    static std::atomic<unsigned> counter{0};
    static std::mt19937_64 random{std::random_device{}()};
    std::ostringstream s;
    // The hex format holds for all three numbers, so the token has only hex digits and dots. The
    // counter sets calls in one process apart.
    s << std::hex << random() << '.' << ::getpid() << '.' << ++counter;
    return s.str();
}

std::string fileNameOf(std::string_view path) {
    const size_t cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// The filename parameter: quoted ASCII, or RFC 2231 percent-encoded UTF-8.
std::string fileNameParameter(const std::string& ansiName) {
    const std::string name = CEmail::headerText(ansiName);
    bool plain = isAscii(name);
    for (char c : name)
        if (c == '"' || c == '\\') plain = false;
    if (plain) return "filename=\"" + name + "\"";
    return "filename*=UTF-8''" + percentEncoded(pathToUtf8(name).bytes(), ".-_");
}

std::string textPart(std::string_view subtype, std::string_view ansi) {
    return "Content-Type: text/" + std::string(subtype) +
           "; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
           base64(pathToUtf8(ansi).bytes(), true);
}

std::string multipart(std::string_view subtype, const std::vector<std::string>& parts) {
    // Base64 content has no hyphen or underscore, so it cannot contain a boundary line; a nested
    // multipart gets its own token.
    const std::string boundary = "=_zorv_" + uniqueToken();
    std::string out = "Content-Type: multipart/" + std::string(subtype) + "; boundary=\"" +
                      boundary + "\"\r\n\r\n";
    for (const auto& part : parts) out += "--" + boundary + "\r\n" + part + "\r\n";
    return out + "--" + boundary + "--\r\n";
}

}  // namespace

bool CEmail::isUsableAddress(std::string_view address) {
    if (address.empty()) return false;
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F || c == '<' || c == '>' || c == ',' || c == ';') return false;
    return true;
}

std::string CEmail::headerText(std::string_view text) {
    std::string out;
    bool inBreak = false;
    for (char c : text) {
        // A run may mix both characters: "a\r\n\r\nb" gives "a b".
        if (c == '\r' || c == '\n') {
            if (!inBreak) out += ' ';
            inBreak = true;
        } else {
            out += c;
            inBreak = false;
        }
    }
    return out;
}

bool CEmail::mimeText(std::string_view mailer, std::string& out, std::string& error) const {
    if (!FromAddress.empty() && !isUsableAddress(FromAddress)) {
        error = "unusable sender address";
        return false;
    }
    std::string to;
    for (const auto& address : DestList) {
        if (!isUsableAddress(address)) {
            error = "unusable recipient address";
            return false;
        }
        to += (to.empty() ? "" : ",\r\n ") + address;
    }
    std::vector<std::string> attachments;
    for (const auto& path : AttachmentFileList) {
        auto in = os::ifstream(pathToUtf8(path), std::ios::binary);
        if (!in) {
            error = "attachment cannot be read";
            return false;
        }
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        if (in.bad()) {
            error = "attachment cannot be read";
            return false;
        }
        const std::string name = fileNameOf(path);
        attachments.push_back(
            "Content-Type: application/octet-stream\r\n"
            "Content-Transfer-Encoding: base64\r\n"
            "Content-Disposition: attachment; " +
            fileNameParameter(name) + "\r\n\r\n" + base64(bytes, true));
    }

    std::string head;
    if (!FromAddress.empty())
        head += "From: " + (FromName.empty() ? "" : displayName(FromName) + " ") + "<" +
                FromAddress + ">\r\n";
    if (!to.empty()) head += "To: " + to + "\r\n";
    head += "Subject: " + headerValue(Subject) + "\r\n";
    head += "Date: " + dateHeader() + "\r\n";
    head += "Message-ID: <" + uniqueToken() + "@zorv.invalid>\r\n";
    if (!mailer.empty()) head += "X-Mailer: " + headerValue(mailer) + "\r\n";
    head += "MIME-Version: 1.0\r\n";

    // Plain comes before HTML because in an alternative part the last form that a reader can show
    // is preferred.
    std::string body =
        BodyHtml.empty()
            ? textPart("plain", MailBody)
            : multipart("alternative", {textPart("plain", MailBody), textPart("html", BodyHtml)});
    if (!attachments.empty()) {
        // The finished body, with its own type lines, becomes the first part; the files follow in
        // list order.
        attachments.insert(attachments.begin(), body);
        body = multipart("mixed", attachments);
    }
    // The head has no closing blank line because the body starts with its own Content-Type lines,
    // which continue the mail header.
    out = head + body;
    error.clear();
    return true;
}

}  // namespace zorv
