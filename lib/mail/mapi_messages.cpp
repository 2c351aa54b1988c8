/*
 * Fills Simple MAPI structures from arrays of recipients and files and lets the mail client show
 * its own window for them. Both entry points log on, build a MessageRecords, send and log off;
 * they differ in limits, address form and error boxes. The structures hold bare pointers, so the
 * MessageRecords must outlive the send call.
 */
#include "lib/mail/mapi_messages.h"

#include <deque>
#include <string>
#include <vector>

#include "lib/mail/recipient_pairs.h"
#include "platform/mapi/mapi_bridge.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

constexpr size_t kMaxPerMessage = 50;

void errorBox(const std::string& text) {
    ui().messageBox({"Error", text, MB_OK | MB_ICONERROR, nullptr});
}

// The records of one message and the copies of their texts.
class MessageRecords {
public:
    // Fills both vectors completely before their data() pointers go into message_, because a later
    // push_back could move the elements and leave those pointers dangling. An empty list is passed
    // as a null pointer with count 0.
    MessageRecords(const Value& aRecipients, const Value& aFiles, bool smtpPrefix) {
        for (const auto& pair : recipientPairs(aRecipients)) {
            MapiRecipDesc r{};
            r.ulRecipClass = MAPI_TO;
            r.lpszName = keep(pair.name);
            r.lpszAddress = keep(smtpPrefix ? "SMTP:" + pair.address : pair.address);
            recipients_.push_back(r);
        }
        for (const auto& path : textList(aFiles)) {
            MapiFileDesc f{};
            f.nPosition = kMapiAnyPosition;
            f.lpszPathName = keep(path);
            files_.push_back(f);
        }
        // A subject is set only when there are files; otherwise it stays null from the zeroed
        // structure.
        if (!files_.empty()) message_.lpszSubject = keep("Attached Files");
        message_.nRecipCount = static_cast<ULONG>(recipients_.size());
        message_.lpRecips = recipients_.empty() ? nullptr : recipients_.data();
        message_.nFileCount = static_cast<ULONG>(files_.size());
        message_.lpFiles = files_.empty() ? nullptr : files_.data();
    }
    MapiMessage* message() { return &message_; }

private:
    // A deque does not move its elements when it grows at the end, so pointers handed out earlier
    // stay valid. In a vector a short text, stored inside the string object itself, would move
    // along with it.
    char* keep(std::string text) {
        texts_.push_back(std::move(text));
        return texts_.back().data();
    }
    std::deque<std::string> texts_;
    std::vector<MapiRecipDesc> recipients_;
    std::vector<MapiFileDesc> files_;
    MapiMessage message_{};
};

}  // namespace

bool CreateMailMessage(const Value& aRecipients, const Value& aFiles) {
    LHANDLE session = 0;
    ULONG r = MAPILogon(0, nullptr, nullptr, MAPI_LOGON_UI, 0, &session);
    if (r != SUCCESS_SUCCESS) {
        errorBox("MAPI Logon failed.\r\nError code " + std::to_string(r));
        return false;
    }
    {
        MessageRecords records(aRecipients, aFiles, true);
        r = MAPISendMail(session, 0, records.message(), MAPI_DIALOG, 0);
        MAPILogoff(session, 0, 0, 0);
    }
    if (r != SUCCESS_SUCCESS) errorBox("MAPI Send Mail failed.\r\nError code " + std::to_string(r));
    return r == SUCCESS_SUCCESS;
}

bool CreateMailMessage2(const Value& aRecipients, const Value& aFiles) {
    // The counts are checked before the logon, so a refused request opens no session. Exactly 50
    // passes, 51 is refused.
    if (recipientPairs(aRecipients).size() > kMaxPerMessage) {
        errorBox("Too many recipients.\r\nMaximum is 50 per message.");
        return false;
    }
    if (textList(aFiles).size() > kMaxPerMessage) {
        errorBox("Too many attachments.\r\nMaximum is 50 per message.");
        return false;
    }
    LHANDLE session = 0;
    if (MAPILogon(0, nullptr, nullptr, MAPI_LOGON_UI, 0, &session) != SUCCESS_SUCCESS) return false;
    ULONG r;
    {
        MessageRecords records(aRecipients, aFiles, false);
        r = MAPISendMail(session, 0, records.message(), MAPI_DIALOG, 0);
    }
    MAPILogoff(session, 0, 0, 0);
    return r == SUCCESS_SUCCESS;
}

}  // namespace zorv
