/*
 * Hands a fixed resource name to the Icon base, adding no state.
 */
#include "lib/viewer/icon_grovik.h"

namespace zorv {

IconGrovik::IconGrovik() : Icon("ICONGROVIK") {}

}  // namespace zorv
