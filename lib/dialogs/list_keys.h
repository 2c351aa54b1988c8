#pragma once
// The keys that key-aware lists pass to their owner window: Ctrl+F searches
// (`Zoek`), F1 asks for help (`HelpHelp`), F2 closes (`SluitWindow`).

class QEvent;

namespace zorv {

class Control;

/// For a key event of `list`: calls the owner's method for the key when the
/// owner is visible and has it, and `noKeyDispatch` is false.  Returns
/// whether the event was taken (the list must not see it).
bool passKeyToOwner(const Control& list, bool noKeyDispatch, QEvent* event);

}  // namespace zorv
