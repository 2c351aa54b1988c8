#include "lib/viewer/export_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/runtime/cp1252.h"

namespace zorv {
namespace {

bool isNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

bool isNameChar(unsigned char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7;
}

}  // namespace

ExportFile::ExportFile() = default;

ExportFile::~ExportFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool ExportFile::create(const std::string& name) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
    name_ = name;
    failed_ = false;
    // O_EXCL: a file or link that appeared since the old one was deleted is not written through
    fd_ = ::open(ansiToUtf8(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0) return false;
    buffer_.reserve(kBlock + (kBlock >> 2));
    return true;
}

void ExportFile::write(std::string_view bytes) {
    if (fd_ < 0) return;
    buffer_.append(bytes);
    flushIfFull();
}

void ExportFile::writeLine(std::string_view bytes) {
    if (fd_ < 0) return;
    buffer_.append(bytes);
    buffer_.append("\r\n", 2);
    flushIfFull();
}

void ExportFile::flush() {
    const char* p = buffer_.data();
    size_t left = buffer_.size();
    while (left > 0 && !failed_) {
        const ssize_t n = ::write(fd_, p, left);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            failed_ = true;
        } else {
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    buffer_.clear();
}

bool ExportFile::close() {
    if (fd_ < 0) return !failed_;
    flush();
    if (::close(fd_) != 0) failed_ = true;
    fd_ = -1;
    std::string().swap(buffer_);
    return !failed_;
}

std::string safeFileNamePart(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F ||
            std::string_view("/\\*?:\"<>|").find(c) != std::string_view::npos)
            c = '_';
    }
    return out;
}

std::string exportFileName(std::string_view dataFile, std::string_view tableName,
                           std::string_view extension) {
    const std::string_view stem =
        dataFile.substr(0, dataFile.size() >= 4 ? dataFile.size() - 4 : 0);
    return std::string(stem) + "_" + safeFileNamePart(tableName) + std::string(extension);
}

namespace {

// Control characters that XML 1.0 does not allow anywhere.
bool forbiddenInXml(unsigned char c) {
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// The bytes Windows-1252 leaves undefined: a strict reader of that code page refuses them.
bool undefinedInAnsi(unsigned char c) {
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

const char* characterReference(unsigned char c) {
    switch (c) {
        case 0x81:
            return "&#x81;";
        case 0x8D:
            return "&#x8D;";
        case 0x8F:
            return "&#x8F;";
        case 0x90:
            return "&#x90;";
        default:
            return "&#x9D;";
    }
}

}  // namespace

std::string xmlEscaped(std::string_view text, bool ansi) {
    std::string out;
    appendXmlEscaped(out, text, ansi);
    return out;
}

void appendXmlEscaped(std::string& out, std::string_view text, bool ansi) {
    // Plain runs are copied whole; only what XML needs is replaced.
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool special = c == '&' || c == '<' || c == '>';
        const bool control = c < 0x20 && forbiddenInXml(c);
        const bool undefined = ansi && c >= 0x81 && undefinedInAnsi(c);
        if (!special && !control && !undefined) continue;
        out.append(text.data() + from, i - from);
        if (special)
            out.append(c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&gt;");
        else if (undefined)
            out.append(characterReference(c));
        from = i + 1;
    }
    out.append(text.data() + from, text.size() - from);
}

std::string cdataSafe(std::string_view text, bool ansi) {
    std::string out;
    appendCdataSafe(out, text, ansi);
    return out;
}

void appendCdataSafe(std::string& out, std::string_view text, bool ansi) {
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool split = c == ']' && text.substr(i, 3) == "]]>";
        const bool control = c < 0x20 && forbiddenInXml(c);
        const bool undefined = ansi && c >= 0x81 && undefinedInAnsi(c);
        if (!split && !control && !undefined) continue;
        out.append(text.data() + from, i - from);
        if (split) {
            out += "]]]]><![CDATA[>";
            i += 2;
        } else if (undefined) {
            out += "]]>";
            out += characterReference(c);
            out += "<![CDATA[";
        }
        from = i + 1;
    }
    out.append(text.data() + from, text.size() - from);
}

std::string xmlElementName(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 1);
    for (char c : name) out += isNameChar(static_cast<unsigned char>(c)) ? c : '_';
    if (out.empty() || !isNameStart(static_cast<unsigned char>(out.front()))) out.insert(0, 1, '_');
    return out;
}

std::string csvCell(std::string_view text) {
    std::string out;
    appendCsvCell(out, text);
    return out;
}

void appendCsvCell(std::string& out, std::string_view text) {
    out += '\'';
    if (text.find_first_of(std::string_view("'\0", 2)) == std::string_view::npos) {
        out.append(text);
    } else {
        for (char c : text) {
            if (c == '\0') continue;
            out += c;
            if (c == '\'') out += '\'';
        }
    }
    out += '\'';
}

}  // namespace zorv
