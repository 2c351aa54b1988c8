#pragma once
// The icons of the zip windows: the window's own picture, the drive and
// folder pictures of the extract dialog's tree (in image-list order) and the
// delete picture.

#include "platform/gui/icon.h"

namespace zorv {

/// The zip window's picture.
class ICON_ZIP : public Icon {
public:
    ICON_ZIP() : Icon("ICON_ZIP") {}
};

/// A delete picture of the zip windows, used by no window.
class DELZIP : public Icon {
public:
    DELZIP() : Icon("DELZIP") {}
};

/// Removable drive.
class FLOPPY : public Icon {
public:
    FLOPPY();
};
/// Fixed drive.
class HARDDISK : public Icon {
public:
    HARDDISK();
};
/// Remote drive.
class NETWORK : public Icon {
public:
    NETWORK();
};
/// CD drive.
class CDROM : public Icon {
public:
    CDROM();
};
/// A closed folder; also a RAM disk.
class CLOSE : public Icon {
public:
    CLOSE();
};
/// The selected folder.
class OPEN : public Icon {
public:
    OPEN();
};

}  // namespace zorv
