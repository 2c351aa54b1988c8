#include "lib/viewer/export_file.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/runtime/cp1252.h"

namespace zorv {
namespace {

constexpr size_t kBufferSize = 1 << 20;

bool isNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

bool isNameChar(unsigned char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7;
}

}  // namespace

void ExportFile::Closer::operator()(std::FILE* f) const {
    std::fclose(f);
}

ExportFile::ExportFile() = default;
ExportFile::~ExportFile() = default;

bool ExportFile::create(const std::string& name) {
    file_.reset();
    name_ = name;
    failed_ = false;
    // O_EXCL: a file or link that appeared since the old one was deleted is not written through
    const int fd = ::open(ansiToUtf8(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    file_.reset(::fdopen(fd, "wb"));
    if (!file_) {
        ::close(fd);
        return false;
    }
    buffer_ = std::make_unique<char[]>(kBufferSize);
    std::setvbuf(file_.get(), buffer_.get(), _IOFBF, kBufferSize);
    return true;
}

void ExportFile::write(std::string_view bytes) {
    if (file_ && !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size())
        failed_ = true;
}

void ExportFile::writeLine(std::string_view bytes) {
    write(bytes);
    write("\r\n");
}

bool ExportFile::close() {
    if (!file_) return !failed_;
    std::FILE* f = file_.release();
    if (std::fflush(f) != 0 || std::ferror(f)) failed_ = true;
    if (std::fclose(f) != 0) failed_ = true;
    buffer_.reset();
    return !failed_;
}

std::string safeFileNamePart(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || std::string_view("/\\*?:\"<>|").find(c) != std::string_view::npos) c = '_';
    }
    return out;
}

std::string exportFileName(std::string_view dataFile, std::string_view tableName, std::string_view extension) {
    const std::string_view stem = dataFile.substr(0, dataFile.size() >= 4 ? dataFile.size() - 4 : 0);
    return std::string(stem) + "_" + safeFileNamePart(tableName) + std::string(extension);
}

std::string xmlEscaped(std::string_view text) {
    std::string out;
    appendXmlEscaped(out, text);
    return out;
}

void appendXmlEscaped(std::string& out, std::string_view text) {
    if (text.find_first_of("&<>") == std::string_view::npos) {
        out.append(text);
        return;
    }
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
}

std::string cdataSafe(std::string_view text) {
    std::string out;
    size_t from = 0;
    for (size_t p = text.find("]]>"); p != std::string_view::npos; p = text.find("]]>", from)) {
        out.append(text.substr(from, p - from));
        out += "]]]]><![CDATA[>";
        from = p + 3;
    }
    out.append(text.substr(from));
    return out;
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
    if (text.find('\'') == std::string_view::npos) {
        out.append(text);
    } else {
        for (char c : text) {
            out += c;
            if (c == '\'') out += '\'';
        }
    }
    out += '\'';
}

}  // namespace zorv
