/*
 * Serves mails from a folder that is listed and sorted anew at each call, so changes made by other
 * programs show up at once. A caller walks the inbox by passing each id that findNext returns as
 * the next seed, and uses the same ids to read or delete. Because a seed must still be in the
 * list, the following id has to be fetched before a mail is deleted. The only state kept between
 * calls is the map of message buffers, which readMail fills and freeInboxBuffer empties.
 */
#include "platform/mapi/provider/maildir_inbox.h"

#include <sys/stat.h>

#include <QDateTime>
#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "platform/mail/mail_message.h"
#include "platform/mail/mime_addresses.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/settings/settings.h"

namespace zorv::provider {
namespace {

struct InboxFile {
    OsPath dir;    // the maildir
    OsPath sub;    // "new" or "cur"
    OsPath entry;  // the file's name
    OsPath path() const { return dir / sub / entry; }
    // The inode number in decimal. A rename within the file system keeps it, so an id outlives the
    // move made by markRead.
    std::string id;
    long long mtime = 0;
};

// `usable` tells a missing or unset folder (false) from an inbox that is merely empty (true with
// no files).
std::vector<InboxFile> inboxFiles(bool& usable) {
    std::vector<InboxFile> files;
    const OsPath dir = pathToUtf8(Settings::instance().path("Mail", "Maildir"));
    usable = !dir.empty() && os::is_directory(dir);
    if (!usable) return files;
    for (const char* subName : {"new", "cur"}) {
        const OsPath sub = pathToUtf8(subName);
        for (const OsPath& entry : os::directory_entries(dir / sub)) {
            // Maildir readers leave out names that begin with a dot.
            if (entry.bytes()[0] == '.') continue;
            struct stat st {};
            // Another mail program may move or delete a file between the listing and this call;
            // such a file is left out and the listing goes on.
            if (os::stat(dir / sub / entry, &st) != 0 || !S_ISREG(st.st_mode)) continue;
            files.push_back(
                {dir, sub, entry, std::to_string(st.st_ino), static_cast<long long>(st.st_mtime)});
        }
    }
    // The name decides between mails of the same second, which keeps the order equal from call to
    // call; otherwise a walk with findNext could skip or repeat mails. Times 100 "b", 100 "a" and
    // 90 "c" sort as c, a, b.
    std::sort(files.begin(), files.end(), [](const InboxFile& a, const InboxFile& b) {
        return a.mtime != b.mtime ? a.mtime < b.mtime : a.entry < b.entry;
    });
    return files;
}

// The result points into `files` and is valid only as long as the caller keeps that vector
// unchanged.
const InboxFile* findFile(const std::vector<InboxFile>& files, const std::string& id) {
    for (const auto& f : files)
        if (f.id == id) return &f;
    return nullptr;
}

// The line end that closes the text belongs to the mail's layout, not to the note.
std::string withoutLastLineEnd(std::string text) {
    // Takes off one CR LF only: "Hi\r\n\r\n" becomes "Hi\r\n", and a lone LF stays.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.resize(text.size() - 2);
    return text;
}

// --- the buffers handed to the caller -------------------------------------

struct ReadMessage {
    MapiMessage message{};  // first member: its address is the buffer's address
    MapiRecipDesc originator{};
    std::vector<MapiRecipDesc> recipients;
    // A deque, because adding at its end leaves the existing strings where they are. In a vector,
    // growth would move short strings and break the pointers that keep() has given out.
    std::deque<std::string> strings;

    char* keep(std::string s) {
        strings.push_back(std::move(s));
        return strings.back().data();
    }
};

// Keyed by the address the caller holds, so an unknown pointer is simply not found and nothing is
// freed through it.
std::map<void*, std::unique_ptr<ReadMessage>>& buffers() {
    static std::map<void*, std::unique_ptr<ReadMessage>> b;
    return b;
}

// Maildir keeps its flags after ":2," in the file name, with S for seen. "17.a" becomes
// "17.a:2,S", and "17.a:2,RF" becomes "17.a:2,FRS", since flags are stored in ASCII order.
void markRead(const InboxFile& file) {
    std::string name = pathFromUtf8(file.entry);
    const size_t info = name.find(":2,");
    if (info == std::string::npos) {
        name += ":2,S";
    } else if (name.find('S', info + 3) == std::string::npos) {
        std::string flags = name.substr(info + 3) + "S";
        std::sort(flags.begin(), flags.end());
        name = name.substr(0, info + 3) + flags;
    } else if (file.sub.bytes() == "cur") {
        // Already seen and in "cur", so there is nothing to change. A seen mail still in "new"
        // goes on to the rename with its name kept.
        return;
    }
    os::rename(file.path(), file.dir / pathToUtf8("cur/" + name));
}

}  // namespace

ULONG findNext(const std::string& seed, char* idOut) {
    if (!idOut) return MAPI_E_FAILURE;
    bool usable = false;
    const auto files = inboxFiles(usable);
    if (!usable) return MAPI_E_FAILURE;
    size_t next = 0;
    if (!seed.empty()) {
        const auto it = std::find_if(files.begin(), files.end(),
                                     [&](const InboxFile& f) { return f.id == seed; });
        if (it == files.end()) return MAPI_E_INVALID_MESSAGE;
        // For the last mail this equals the list's size, which the next check reports as
        // MAPI_E_NO_MESSAGES.
        next = static_cast<size_t>(it - files.begin()) + 1;
    }
    if (next >= files.size()) return MAPI_E_NO_MESSAGES;
    // The caller's buffer must hold 64 bytes. A 64-bit number has at most 20 digits, so ids fit
    // with their closing zero.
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
    auto in = os::ifstream(file->path(), std::ios::binary);
    if (!in) return MAPI_E_FAILURE;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const CEmail mail = CEmail::fromMime(text);

    auto read = std::make_unique<ReadMessage>();
    MapiMessage& m = read->message;
    m.lpszSubject = read->keep(mail.Subject);
    std::string body;
    // With MAPI_ENVELOPE_ONLY the note is an empty string, not a null pointer.
    if (!(flags & MAPI_ENVELOPE_ONLY)) body = withoutLastLineEnd(mail.MailBody);
    m.lpszNoteText = read->keep(body);
    const QDateTime date =
        QDateTime::fromString(QString::fromStdString(mail.TimeStamp), Qt::RFC2822Date);
    // Given in local time: a mail stamped 13:07 +0000 shows 14:07 on a machine one hour ahead. A
    // date that cannot be parsed gives "".
    m.lpszDateReceived =
        read->keep(date.isValid() ? date.toLocalTime().toString("yyyy/MM/dd HH:mm").toStdString()
                                  : std::string());
    read->originator.ulRecipClass = MAPI_ORIG;
    read->originator.lpszName = read->keep(mail.FromName);
    read->originator.lpszAddress = read->keep(mail.FromAddress);
    m.lpOriginator = &read->originator;
    // The message record names the recipients, which the mail object does not keep.
    for (const MimeMailbox& to : mimeMailboxes(mail.MailHeader, "To")) {
        MapiRecipDesc r{};
        r.ulRecipClass = MAPI_TO;
        r.lpszName = read->keep(to.name);
        r.lpszAddress = read->keep(to.address);
        read->recipients.push_back(r);
    }
    m.nRecipCount = static_cast<ULONG>(read->recipients.size());
    // Taken only after the loop, because push_back may move the array while it grows.
    m.lpRecips = read->recipients.empty() ? nullptr : read->recipients.data();
    // Comes after the file has been read, as the rename makes file->path() out of date.
    if (!(flags & MAPI_PEEK)) markRead(*file);
    *out = &m;
    // Moving the unique_ptr leaves the object at its address, so m and the pointer in *out stay
    // valid.
    buffers().emplace(&m, std::move(read));
    return SUCCESS_SUCCESS;
}

ULONG deleteMail(const std::string& id) {
    bool usable = false;
    const auto files = inboxFiles(usable);
    if (!usable) return MAPI_E_FAILURE;
    const InboxFile* file = findFile(files, id);
    if (!file) return MAPI_E_INVALID_MESSAGE;
    return os::remove(file->path()) == 0 ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

bool freeInboxBuffer(void* buffer) {
    // Null is accepted, as with free(). Erasing an entry destroys the record with its strings and
    // recipients, so pointers taken from it end here, and freeing it twice gives false.
    if (!buffer) return true;
    return buffers().erase(buffer) > 0;
}

}  // namespace zorv::provider
