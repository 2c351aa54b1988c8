/*
 * Keeps three switches exclusive: a setter given true calls the other two with false, which skip
 * that branch, so the calls end there.
 */
#include "lib/zip/kiv_extract_options.h"

namespace zorv {

bool KivExtractOptions::Test(bool on) {
    if (on) {
        Freshen(false);
        Update(false);
    }
    return test_ = on;
}

bool KivExtractOptions::Freshen(bool on) {
    if (on) {
        Update(false);
        Test(false);
    }
    return freshen_ = on;
}

bool KivExtractOptions::Update(bool on) {
    if (on) {
        Freshen(false);
        Test(false);
    }
    return update_ = on;
}

}  // namespace zorv
