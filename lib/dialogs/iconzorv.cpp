/*
 * Passes the resource name to the Icon base and adds nothing else.
 */
#include "lib/dialogs/iconzorv.h"

namespace zorv {

ICONZORV::ICONZORV() : Icon("ICONZORV") {}

}  // namespace zorv
