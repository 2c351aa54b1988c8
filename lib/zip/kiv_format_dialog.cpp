/*
 * Formats one drive by looking it up among the logical drives and handing the matching row to the
 * volume service. The constructor or the caller sets Drive, Show stores the service's answer in
 * lastReturnCode_, and Success judges that stored code.
 */
#include "lib/zip/kiv_format_dialog.h"

#include <cctype>

#include "lib/zip/kiv_disks.h"
#include "platform/volumes/volume_service.h"

namespace zorv {

KivFormatDialog::KivFormatDialog(WindowPtr owner, const Value& drive) : owner_(std::move(owner)) {
    if (drive.isString()) Drive = drive.asString();
}

bool KivFormatDialog::Success() const {
    const auto code = static_cast<int32_t>(lastReturnCode_);
    return code != FORMAT_ERROR && code != FORMAT_CANCELLED && code != FORMAT_NOFORMAT &&
           (lastReturnCode_ >> 16) == 0;
}

bool KivFormatDialog::Show() {
    if (Drive.empty()) return false;
    // Only the first character counts, so "c:\" means C. The cast is needed because toupper is
    // undefined for negative char values.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(Drive.front())));
    const Array list = KivGetLogicalDrivesArray(false);
    for (const Value& row : list) {
        const ArrayPtr r = row.asArray();
        if (!r || r->size() < 2) continue;
        const std::string& root = (*r)[0].asString();
        const int type = (*r)[1].asInteger();
        if (root.empty() || root.front() != letter || (type != 2 && type != 3)) continue;
        // QuickFormat wins when both flags are set.
        const uint32_t options = QuickFormat ? FORMAT_QUICK : System ? FORMAT_SYSONLY : FORMAT_FULL;
        // The drive is passed as a number from 0: A is 0, C is 2.
        lastReturnCode_ = static_cast<uint32_t>(
            volumes().format({root, static_cast<uint32_t>(type)}, letter - 'A', options));
        return Success();
    }
    // No row matched, so lastReturnCode_ still holds the answer of an earlier call.
    return false;
}

}  // namespace zorv
