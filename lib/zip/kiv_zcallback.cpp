#include "lib/zip/kiv_zcallback.h"

#include <map>
#include <memory>

#include "lib/zip/kiv_callback_record.h"
#include "lib/zip/kiv_paths.h"
#include "lib/zip/kiv_zip_owner.h"
#include "platform/runtime/cp1252.h"

namespace zorv {
namespace {

struct HandleRegistry {
    std::map<uint32_t, std::weak_ptr<Window>> owners;
    uint32_t next = 1;
};

HandleRegistry& registry() {
    static HandleRegistry r;
    return r;
}

std::string trimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

Value progress(const WindowPtr& owner, const char* event, const std::string& text, uint32_t value) {
    auto* target = kivOwnerAs<KivZipProgressOwner>(owner);
    return target ? target->OnKivZipProgress(Symbol(event), text, value) : Value(false);
}

}  // namespace

uint32_t kivOwnerHandle(const WindowPtr& owner) {
    if (!owner) return 0;
    HandleRegistry& r = registry();
    for (auto it = r.owners.begin(); it != r.owners.end();) {
        const WindowPtr known = it->second.lock();
        if (!known) {
            it = r.owners.erase(it);
            continue;
        }
        if (known == owner) return it->first;
        ++it;
    }
    if (r.next == 0) r.next = 1;
    const uint32_t handle = r.next++;
    r.owners[handle] = owner;
    return handle;
}

WindowPtr kivOwnerFromHandle(uint32_t handle) {
    const auto& owners = registry().owners;
    const auto it = owners.find(handle);
    return it == owners.end() ? WindowPtr() : it->second.lock();
}

std::string KivStripJunkFromString(std::string_view text) {
    std::string out(text);
    for (int pass = 0; pass < 2; ++pass)
        if (!out.empty() && (out.back() == '\r' || out.back() == '\n')) out.pop_back();
    return out;
}

uint32_t KivZCallback(std::span<const uint8_t> record) {
    const uint32_t handle = kivRecordField(record, KivCallbackRecord::WindowHandle);
    if (handle == 0) return 0;
    const WindowPtr owner = kivOwnerFromHandle(handle);
    const uint32_t size = kivRecordField(record, KivCallbackRecord::SizeOrCount);
    Value answer;
    switch (kivRecordField(record, KivCallbackRecord::ActionCode)) {
        case KIV_CB_NEW_FILE:
            answer = progress(owner, "NEW",
                              trimRight(KivReplaceForwardSlash(
                                  pathFromUtf8(kivRecordText(record, KivCallbackRecord::Text)))),
                              size);
            break;
        case KIV_CB_UPDATE:
            answer = progress(owner, "UPDATE", {}, size);
            break;
        case KIV_CB_END:
            answer = progress(owner, "END", {}, 0);
            break;
        case KIV_CB_MESSAGE: {
            // Messages name files as the file system spells them (with "/"),
            // kept whole as library text.
            const std::string text = trimRight(KivStripJunkFromString(
                pathFromUtf8(kivRecordText(record, KivCallbackRecord::Text))));
            auto* target = kivOwnerAs<KivZipMessageOwner>(owner);
            const auto code =
                static_cast<int32_t>(kivRecordField(record, KivCallbackRecord::ErrorCode));
            answer = target ? target->OnKivZipMessage(code, text) : Value(false);
            break;
        }
        case KIV_CB_TOTAL_FILES:
            answer = progress(owner, "TOTALFILES", {}, size);
            break;
        case KIV_CB_TOTAL_SIZE:
            answer = progress(owner, "TOTALSIZE", {}, size);
            break;
        default:
            return 0;
    }
    return kivAnswer(answer) ? 1 : 0;
}

}  // namespace zorv
