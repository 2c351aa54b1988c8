#include "lib/zip/kiv_sfx_options.h"

namespace zorv {

uint8_t KivSFXOptions::headerFlags() const {
    unsigned flags = 0;
    if (askCmdLine_) flags |= SFX_ASK_CMDLINE;
    if (askFiles_) flags |= SFX_ASK_FILES;
    if (hideOverwriteBox_) flags |= SFX_HIDE_OVERWRITE;
    if (overWriteMode_ == 1) flags |= SFX_OVERWRITE_ALWAYS;
    if (overWriteMode_ == 2) flags |= SFX_OVERWRITE_NEVER;
    if (!checkSize_) flags |= SFX_NO_CHECK_SIZE;
    if (autoRun_) flags |= SFX_AUTORUN;
    return static_cast<uint8_t>(flags);
}

}  // namespace zorv
