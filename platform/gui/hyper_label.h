#pragma once
// A hyperlabel: the name of the command an item runs (the method of that
// name on the owner window), with its caption and its help text.

#include <string>

#include "platform/runtime/value.h"

namespace zorv {

struct HyperLabel {
    Symbol name;              ///< the method the command runs
    std::string caption;      ///< Windows-1252; empty = the item's own caption
    std::string description;  ///< help text, Windows-1252
};

}  // namespace zorv
