/*
 * Keeps dependent switches consistent by having setters call one another before storing their own
 * flag. The calls cannot loop: an exclusion passes false, and a requirement passes true in one
 * direction only.
 */
#include "lib/zip/kiv_add_options.h"

namespace zorv {

bool KivAddOptions::Move(bool on) {
    if (on) {
        Freshen(false);
        Update(false);
    }
    return move_ = on;
}

bool KivAddOptions::Freshen(bool on) {
    if (on) {
        Move(false);
        Update(false);
    }
    return freshen_ = on;
}

bool KivAddOptions::Update(bool on) {
    if (on) {
        Move(false);
        Freshen(false);
    }
    return update_ = on;
}

bool KivAddOptions::DiskSpan(bool on) {
    if (on) {
        Freshen(false);
        Update(false);
    } else {
        DiskSpanErase(false);
    }
    return diskSpan_ = on;
}

bool KivAddOptions::DiskSpanErase(bool on) {
    // Going through DiskSpan(true) also clears Freshen and Update.
    if (on) DiskSpan(true);
    return diskSpanErase_ = on;
}

bool KivAddOptions::DirNames(bool on) {
    dirNames_ = on;
    if (!on) SeparateDirs(false);
    return dirNames_;
}

bool KivAddOptions::SeparateDirs(bool on) {
    if (on) DirNames(true);
    separateDirs_ = on;
    return separateDirs_;
}

}  // namespace zorv
