#pragma once
// Image files: their size, a copy in another format, and the image library's
// start and end calls (the library is always there).

#include <string_view>

#include "platform/gui/dimension.h"

namespace zorv {

/// Width and height in pixels of an image file; 0 by 0 when they cannot be read.
Dimension PictureDimension(std::string_view cFileNm);

/// Writes a copy of an image file in another format beside it (the user
/// chooses, or the option "Format(code)" does: JPG, PNG, TIFF, DIB, BMP);
/// "OPEN" opens the new file afterwards.  TRUE when the new file is there.
bool PictureSaveAs(std::string_view cFileNm, std::string_view cOptie = {});

/// Start, end and presence of the image library: nothing to do, TRUE.
bool InitializeImageLibrary();
bool FreeImageLibrary();
bool ImageLibraryIsLoaded();

}  // namespace zorv
