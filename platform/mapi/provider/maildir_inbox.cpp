#include "platform/mapi/provider/maildir_inbox.h"

#include <sys/stat.h>

#include <QByteArray>
#include <QDateTime>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "platform/runtime/cp1252.h"
#include "platform/runtime/text.h"
#include "platform/settings/settings.h"

namespace fs = std::filesystem;

namespace zorv::provider {
namespace {

struct InboxFile {
    fs::path path;
    std::string id;
    long long mtime = 0;
};

std::vector<InboxFile> inboxFiles(bool& usable) {
    std::vector<InboxFile> files;
    const std::string dir = ansiToUtf8(Settings::instance().value("Mail", "Maildir"));
    usable = !dir.empty() && fs::is_directory(dir);
    if (!usable) return files;
    for (const char* sub : {"new", "cur"}) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(fs::path(dir) / sub, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.empty() || name[0] == '.') continue;
            struct stat st{};
            if (::stat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            files.push_back({entry.path(), std::to_string(st.st_ino), static_cast<long long>(st.st_mtime)});
        }
    }
    std::sort(files.begin(), files.end(), [](const InboxFile& a, const InboxFile& b) {
        return a.mtime != b.mtime ? a.mtime < b.mtime
                                  : a.path.filename().string() < b.path.filename().string();
    });
    return files;
}

const InboxFile* findFile(const std::vector<InboxFile>& files, const std::string& id) {
    for (const auto& f : files)
        if (f.id == id) return &f;
    return nullptr;
}

// --- taking a mail apart ---------------------------------------------------

std::string toAnsi(const QByteArray& bytes, const QByteArray& charset) {
    const QByteArray cs = charset.trimmed().toLower();
    if (cs.isEmpty() || cs == "us-ascii" || cs == "utf-8" || cs == "utf8")
        return utf8ToAnsi(bytes.toStdString());
    if (cs == "windows-1252" || cs == "cp1252") return bytes.toStdString();
    QStringDecoder decoder(cs.constData());
    if (!decoder.isValid()) return utf8ToAnsi(bytes.toStdString());
    return fromQString(decoder.decode(bytes));
}

QByteArray quotedPrintable(const QByteArray& in, bool header) {
    QByteArray out;
    for (int i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '=' && i + 2 < in.size() + 1) {
            if (i + 1 < in.size() && (in[i + 1] == '\r' || in[i + 1] == '\n')) {
                i += (in[i + 1] == '\r' && i + 2 < in.size() && in[i + 2] == '\n') ? 2 : 1;
                continue;
            }
            bool ok = false;
            const int v = in.mid(i + 1, 2).toInt(&ok, 16);
            if (ok && i + 2 < in.size()) {
                out += static_cast<char>(v);
                i += 2;
                continue;
            }
        }
        out += (header && c == '_') ? ' ' : c;
    }
    return out;
}

// RFC 2047 encoded words in a header value.
std::string decodeHeader(const std::string& value) {
    std::string out;
    size_t pos = 0;
    size_t lastWordEnd = std::string::npos;
    while (pos < value.size()) {
        const size_t start = value.find("=?", pos);
        if (start == std::string::npos) break;
        const size_t q1 = value.find('?', start + 2);
        const size_t q2 = q1 == std::string::npos ? q1 : value.find('?', q1 + 1);
        const size_t end = q2 == std::string::npos ? q2 : value.find("?=", q2 + 1);
        if (end == std::string::npos) break;
        const std::string between = value.substr(pos, start - pos);
        // Blanks between two encoded words are dropped.
        if (!(lastWordEnd == pos && AllTrim(between).empty())) out += utf8ToAnsi(between);
        const QByteArray charset = QByteArray::fromStdString(value.substr(start + 2, q1 - start - 2));
        const char enc = static_cast<char>(std::toupper(static_cast<unsigned char>(value[q1 + 1])));
        const QByteArray data = QByteArray::fromStdString(value.substr(q2 + 1, end - q2 - 1));
        out += toAnsi(enc == 'B' ? QByteArray::fromBase64(data) : quotedPrintable(data, true), charset);
        pos = end + 2;
        lastWordEnd = pos;
    }
    return out + utf8ToAnsi(value.substr(pos));
}

struct Part {
    std::map<std::string, std::string> headers;  // names in capitals, folded lines joined
    std::string body;
};

Part splitPart(const std::string& text) {
    Part part;
    size_t pos = 0;
    std::string last;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) eol = text.size();
        std::string line = text.substr(pos, eol - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        pos = eol + 1;
        if (line.empty()) break;
        if ((line[0] == ' ' || line[0] == '\t') && !last.empty()) {
            part.headers[last] += " " + AllTrim(line);
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        last = Upper(AllTrim(line.substr(0, colon)));
        if (!part.headers.count(last)) part.headers[last] = AllTrim(line.substr(colon + 1));
        else last.clear();
    }
    part.body = pos < text.size() ? text.substr(pos) : std::string();
    return part;
}

std::string header(const Part& part, const std::string& name) {
    const auto it = part.headers.find(name);
    return it == part.headers.end() ? std::string() : it->second;
}

// A parameter of a header such as Content-Type ("" when absent).
std::string parameter(const std::string& value, const std::string& name) {
    const std::string upper = Upper(value);
    size_t pos = 0;
    while ((pos = upper.find(Upper(name) + "=", pos)) != std::string::npos) {
        if (pos == 0 || upper[pos - 1] == ';' || upper[pos - 1] == ' ') {
            std::string v = value.substr(pos + name.size() + 1);
            if (!v.empty() && v[0] == '"') {
                const size_t close = v.find('"', 1);
                return v.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            }
            return AllTrim(v.substr(0, v.find(';')));
        }
        pos += name.size();
    }
    return {};
}

std::string crLf(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

// The plain text of a part: the first text/plain part of a multipart mail.
bool plainText(const Part& part, std::string& out, int depth = 0) {
    const std::string type = header(part, "CONTENT-TYPE");
    const std::string lower = Lower(type);
    if (lower.rfind("multipart/", 0) == 0 && depth < 8) {
        const std::string boundary = "--" + parameter(type, "boundary");
        if (boundary.size() <= 2) return false;
        size_t pos = part.body.find(boundary);
        while (pos != std::string::npos) {
            size_t start = part.body.find('\n', pos);
            if (start == std::string::npos) break;
            const size_t next = part.body.find(boundary, start);
            if (part.body.compare(pos + boundary.size(), 2, "--") == 0) break;
            std::string chunk = part.body.substr(start + 1, next == std::string::npos ? std::string::npos
                                                                                      : next - start - 1);
            if (plainText(splitPart(chunk), out, depth + 1)) return true;
            pos = next;
        }
        return false;
    }
    if (!lower.empty() && lower.rfind("text/plain", 0) != 0) return false;
    const std::string encoding = Lower(header(part, "CONTENT-TRANSFER-ENCODING"));
    QByteArray body = QByteArray::fromStdString(part.body);
    if (encoding == "base64") body = QByteArray::fromBase64(body);
    else if (encoding == "quoted-printable") body = quotedPrintable(body, false);
    std::string text = toAnsi(body, QByteArray::fromStdString(parameter(type, "charset")));
    // The newline that ends the part before its boundary belongs to the boundary.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
    else if (!text.empty() && text.back() == '\n') text.pop_back();
    out = crLf(text);
    return true;
}

// --- the buffers handed to the caller -------------------------------------

struct ReadMessage {
    MapiMessage message{};  // first member: its address is the buffer's address
    MapiRecipDesc originator{};
    std::vector<MapiRecipDesc> recipients;
    std::deque<std::string> strings;

    char* keep(std::string s) {
        strings.push_back(std::move(s));
        return strings.back().data();
    }
};

std::map<void*, std::unique_ptr<ReadMessage>>& buffers() {
    static std::map<void*, std::unique_ptr<ReadMessage>> b;
    return b;
}

void splitAddress(const std::string& value, std::string& name, std::string& address) {
    const size_t open = value.rfind('<');
    const size_t close = value.find('>', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos) {
        name.clear();
        address = AllTrim(value);
        return;
    }
    address = AllTrim(value.substr(open + 1, close - open - 1));
    name = AllTrim(value.substr(0, open));
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    name = decodeHeader(name);
}

void markRead(const fs::path& path) {
    const fs::path folder = path.parent_path();
    std::string name = path.filename().string();
    const size_t info = name.find(":2,");
    if (info == std::string::npos) {
        name += ":2,S";
    } else if (name.find('S', info + 3) == std::string::npos) {
        std::string flags = name.substr(info + 3) + "S";
        std::sort(flags.begin(), flags.end());
        name = name.substr(0, info + 3) + flags;
    } else if (folder.filename() == "cur") {
        return;
    }
    std::error_code ec;
    fs::rename(path, folder.parent_path() / "cur" / name, ec);
}

}  // namespace

ULONG findNext(const std::string& seed, char* idOut) {
    if (!idOut) return MAPI_E_FAILURE;
    bool usable = false;
    const auto files = inboxFiles(usable);
    if (!usable) return MAPI_E_FAILURE;
    size_t next = 0;
    if (!seed.empty()) {
        const auto it = std::find_if(files.begin(), files.end(), [&](const InboxFile& f) { return f.id == seed; });
        if (it == files.end()) return MAPI_E_INVALID_MESSAGE;
        next = static_cast<size_t>(it - files.begin()) + 1;
    }
    if (next >= files.size()) return MAPI_E_NO_MESSAGES;
    std::snprintf(idOut, 64, "%s", files[next].id.c_str());
    return SUCCESS_SUCCESS;
}

ULONG readMail(const std::string& id, FLAGS flags, MapiMessage** out) {
    if (!out) return MAPI_E_FAILURE;
    *out = nullptr;
    bool usable = false;
    const auto files = inboxFiles(usable);
    if (!usable) return MAPI_E_FAILURE;
    const InboxFile* file = findFile(files, id);
    if (!file) return MAPI_E_INVALID_MESSAGE;
    std::ifstream in(file->path, std::ios::binary);
    if (!in) return MAPI_E_FAILURE;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const Part mail = splitPart(text);

    auto read = std::make_unique<ReadMessage>();
    MapiMessage& m = read->message;
    m.lpszSubject = read->keep(decodeHeader(header(mail, "SUBJECT")));
    std::string body;
    if (!(flags & MAPI_ENVELOPE_ONLY)) plainText(mail, body);
    m.lpszNoteText = read->keep(body);
    const QDateTime date = QDateTime::fromString(QString::fromStdString(header(mail, "DATE")), Qt::RFC2822Date);
    m.lpszDateReceived =
        read->keep(date.isValid() ? date.toLocalTime().toString("yyyy/MM/dd HH:mm").toStdString() : std::string());
    std::string name, address;
    splitAddress(header(mail, "FROM"), name, address);
    read->originator.ulRecipClass = MAPI_ORIG;
    read->originator.lpszName = read->keep(name);
    read->originator.lpszAddress = read->keep(address);
    m.lpOriginator = &read->originator;
    std::string to = header(mail, "TO");
    size_t pos = 0;
    while (pos <= to.size() && !AllTrim(to).empty()) {
        const size_t comma = to.find(',', pos);
        std::string one = to.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        if (!AllTrim(one).empty()) {
            splitAddress(one, name, address);
            MapiRecipDesc r{};
            r.ulRecipClass = MAPI_TO;
            r.lpszName = read->keep(name);
            r.lpszAddress = read->keep(address);
            read->recipients.push_back(r);
        }
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    m.nRecipCount = static_cast<ULONG>(read->recipients.size());
    m.lpRecips = read->recipients.empty() ? nullptr : read->recipients.data();
    if (!(flags & MAPI_PEEK)) markRead(file->path);
    *out = &m;
    buffers().emplace(&m, std::move(read));
    return SUCCESS_SUCCESS;
}

ULONG deleteMail(const std::string& id) {
    bool usable = false;
    const auto files = inboxFiles(usable);
    if (!usable) return MAPI_E_FAILURE;
    const InboxFile* file = findFile(files, id);
    if (!file) return MAPI_E_INVALID_MESSAGE;
    std::error_code ec;
    return fs::remove(file->path, ec) ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

bool freeInboxBuffer(void* buffer) {
    if (!buffer) return true;
    return buffers().erase(buffer) > 0;
}

}  // namespace zorv::provider
