#pragma once
// A bitmap loaded from a bitmap (.BMP) file.

#include <string>

#include "platform/gui/bitmap.h"
#include "platform/gui/dimension.h"

namespace zorv {

class FileBitmap : public Bitmap {
public:
    /// Loads the bitmap file `cFileNm` (a text); reports a missing name or
    /// file and then holds no bitmap.
    explicit FileBitmap(const Value& cFileNm);
    std::string className() const override { return "FILEBITMAP"; }
    /// Width and height of the bitmap; 0 by 0 when none is held.
    Dimension Size() const;
    /// Lets go of the bitmap.
    void Destroy();
};

}  // namespace zorv
