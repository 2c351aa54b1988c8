/*
 * Builds the drive and folder icons from the standard pictures of the application's Qt style, so
 * they look like the rest of the desktop and need a QApplication to exist first.
 */
#include "lib/zipwindows/zip_icons.h"

#include <QApplication>
#include <QStyle>

namespace zorv {
namespace {

QIcon styleIcon(QStyle::StandardPixmap which) {
    return QApplication::style()->standardIcon(which);
}

}  // namespace

FLOPPY::FLOPPY() : Icon(styleIcon(QStyle::SP_DriveFDIcon)) {}
HARDDISK::HARDDISK() : Icon(styleIcon(QStyle::SP_DriveHDIcon)) {}
NETWORK::NETWORK() : Icon(styleIcon(QStyle::SP_DriveNetIcon)) {}
CDROM::CDROM() : Icon(styleIcon(QStyle::SP_DriveCDIcon)) {}
CLOSE::CLOSE() : Icon(styleIcon(QStyle::SP_DirClosedIcon)) {}
OPEN::OPEN() : Icon(styleIcon(QStyle::SP_DirOpenIcon)) {}

}  // namespace zorv
