#include "lib/zip/kiv_callback_sample.h"

#include "lib/zip/kiv_callback_record.h"

namespace zorv {

bool KivZCallBackSample(std::span<const uint8_t> record) {
    if (kivRecordField(record, KivCallbackRecord::WindowHandle) != 0) {
        switch (kivRecordField(record, KivCallbackRecord::ActionCode)) {
            case KIV_CB_NEW_FILE:  // a new file starts: its name and size
                break;
            case KIV_CB_UPDATE:  // bytes handled since the last report
                break;
            case KIV_CB_END:  // the file or step is finished
                break;
            case KIV_CB_MESSAGE:  // an error code and its text
                break;
            case KIV_CB_TOTAL_FILES:  // the number of files of the command
                break;
            case KIV_CB_TOTAL_SIZE:  // the total bytes of the command
                break;
            default:
                break;
        }
    }
    return false;
}

}  // namespace zorv
