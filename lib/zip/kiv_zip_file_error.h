#pragma once
// An error of the zip engine: a message number of the string table, the
// finished text and whether the engine shows it in a box.

#include "lib/zip/kiv_error.h"

namespace zorv {

class KivZipFileError : public KivError {
public:
    /// A number or text `argument` fills the first % conversion of the text; a
    /// logic one sets the display flag instead (TRUE otherwise).  A number
    /// without a text gives "KivZipFileError: Unknown Error category. (n)".
    /// Without `routine` the routine is the one that creates the error.
    KivZipFileError(ObjectPtr raiser, int32_t number, const Value& argument = {},
                    std::string routine = {});

    int32_t nResident() const { return resident_; }
    bool lDisplayMsg() const { return display_; }

protected:
    [[noreturn]] void throwSelf() const override;

private:
    int32_t resident_ = 0;
    bool display_ = true;
};

}  // namespace zorv
