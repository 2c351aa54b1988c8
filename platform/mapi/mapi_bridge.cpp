/*
 * Forwards the exported mail calls through one shared table of function pointers, filled from a
 * library that is loaded at run time. A wrapper asks entry() for its slot; entry() runs _MAPIINIT
 * first, so callers need no set-up call of their own. The slot is cast to the wrapper's function
 * type and called with the caller's arguments, and the result goes back unchanged. The library
 * handle, the table and the exit count share one static record. _MAPIEXIT empties that record's
 * table and handle, after which the next wrapper call loads the library again.
 */
#include "platform/mapi/mapi_bridge.h"

#include <dlfcn.h>

#include <array>
#include <cstdlib>

#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/settings/settings.h"

namespace zorv {
namespace {

// Order of the entry-point table.
enum Entry {
    // Each value indexes both kEntryNames and BridgeState::entries, so the two lists must keep the
    // same order: SendMail is 5, and the name at index 5 is "MAPISendMail". A new function goes
    // before EntryCount, with its name at the same place below.
    FreeBuffer,
    Logoff,
    Logon,
    DeleteMail,
    FindNext,
    SendMail,
    ReadMail,
    ResolveName,
    SendDocuments,
    SaveMail,
    Address,
    Details,
    EntryCount
};

// The size is fixed by EntryCount. A surplus name fails to compile, but a forgotten one leaves a
// null pointer at the end, which the loop in _MAPIINIT would hand to dlsym.
constexpr std::array<const char*, EntryCount> kEntryNames = {
    "MAPIFreeBuffer",    "MAPILogoff",   "MAPILogon",    "MAPIDeleteMail",
    "MAPIFindNext",      "MAPISendMail", "MAPIReadMail", "MAPIResolveName",
    "MAPISendDocuments", "MAPISaveMail", "MAPIAddress",  "MAPIDetails"};

struct BridgeState {
    // Non-null means loaded. A slot in entries can still be null then, when the library lacks that
    // function.
    void* library = nullptr;
    std::array<void*, EntryCount> entries{};
    // _MAPIEXIT does not reset this, so loading again after an unload adds no second exit handler.
    int exitRegistrations = 0;
};

// Built at first use, so a wrapper called while other static objects are still being constructed
// finds it ready.
BridgeState& state() {
    static BridgeState s;
    return s;
}

void exitAtEnd() {
    _MAPIEXIT();
}

// The entry point of a wrapper, or null when the provider or the entry is missing.
template <class Fn>
Fn entry(Entry e) {
    // The cast is unchecked: Fn must be the type that belongs to e, or the call passes its
    // arguments wrongly.
    if (!_MAPIINIT()) return nullptr;
    return reinterpret_cast<Fn>(state().entries[e]);
}

}  // namespace

// Once a library is loaded this returns at once, so a changed setting takes effect only after
// _MAPIEXIT. Until then a failed attempt leaves the handle null and the setting is read afresh
// next time.
bool _MAPIINIT() {
    BridgeState& s = state();
    if (s.library) return true;
    const OsPath path =
        pathToUtf8(Settings::instance().path(kMapiProviderSection, kMapiProviderKey));
    // Only an absolute path: a bare name would be searched along the library path.
    if (!path.bytes().starts_with('/')) return false;
    // RTLD_NOW makes a library with unresolved symbols fail here instead of in the middle of a
    // later call. RTLD_LOCAL keeps its symbols, which have the same names as the wrappers below,
    // out of the global lookup.
    s.library = os::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!s.library) return false;
    if (s.exitRegistrations == 0) {
        std::atexit(exitAtEnd);
        ++s.exitRegistrations;
    }
    // A name that is not found leaves a null slot and does not fail the load; only the wrapper of
    // that name then returns MAPI_E_FAILURE.
    for (size_t i = 0; i < kEntryNames.size(); ++i)
        s.entries[i] = ::dlsym(s.library, kEntryNames[i]);
    return true;
}

void _MAPIEXIT() {
    BridgeState& s = state();
    if (!s.library) return;
    // The slots point into the library's code, so they are cleared before it is released.
    s.entries.fill(nullptr);
    ::dlclose(s.library);
    s.library = nullptr;
}

int mapiExitRegistrations() {
    return state().exitRegistrations;
}

// Only looks and does not load: it is false until the first wrapper call or _MAPIINIT succeeds.
bool mapiProviderLoaded() {
    return state().library != nullptr;
}

}  // namespace zorv

using zorv::MAPI_E_FAILURE;

extern "C" {

// A buffer from MAPIReadMail belongs to the provider's own bookkeeping, so it has to go back
// through the provider and not to free() or delete.
ULONG MAPIFreeBuffer(void* pv) {
    auto fn = zorv::entry<LPMAPIFREEBUFFER>(zorv::FreeBuffer);
    return fn ? fn(pv) : MAPI_E_FAILURE;
}

ULONG MAPILogoff(LHANDLE lhSession, ULONG_PTR ulUIParam, FLAGS flFlags, ULONG ulReserved) {
    auto fn = zorv::entry<LPMAPILOGOFF>(zorv::Logoff);
    return fn ? fn(lhSession, ulUIParam, flFlags, ulReserved) : MAPI_E_FAILURE;
}

ULONG MAPILogon(ULONG_PTR ulUIParam, LPSTR lpszProfileName, LPSTR lpszPassword, FLAGS flFlags,
                ULONG /*ulReserved*/, LPLHANDLE lplhSession) {
    auto fn = zorv::entry<LPMAPILOGON>(zorv::Logon);
    return fn ? fn(ulUIParam, lpszProfileName, lpszPassword, flFlags, 0, lplhSession)
              : MAPI_E_FAILURE;
}

ULONG MAPIDeleteMail(LHANDLE lhSession, ULONG_PTR ulUIParam, LPSTR lpszMessageID, FLAGS flFlags,
                     ULONG ulReserved) {
    auto fn = zorv::entry<LPMAPIDELETEMAIL>(zorv::DeleteMail);
    return fn ? fn(lhSession, ulUIParam, lpszMessageID, flFlags, ulReserved) : MAPI_E_FAILURE;
}

ULONG MAPIFindNext(LHANDLE lhSession, ULONG_PTR ulUIParam, LPSTR lpszMessageType,
                   LPSTR lpszSeedMessageID, FLAGS flFlags, ULONG ulReserved, LPSTR lpszMessageID) {
    auto fn = zorv::entry<LPMAPIFINDNEXT>(zorv::FindNext);
    return fn ? fn(lhSession, ulUIParam, lpszMessageType, lpszSeedMessageID, flFlags, ulReserved,
                   lpszMessageID)
              : MAPI_E_FAILURE;
}

ULONG MAPISendMail(LHANDLE lhSession, ULONG_PTR ulUIParam, MapiMessage* lpMessage, FLAGS flFlags,
                   ULONG ulReserved) {
    auto fn = zorv::entry<LPMAPISENDMAIL>(zorv::SendMail);
    return fn ? fn(lhSession, ulUIParam, lpMessage, flFlags, ulReserved) : MAPI_E_FAILURE;
}

ULONG MAPIReadMail(LHANDLE lhSession, ULONG_PTR ulUIParam, LPSTR lpszMessageID, FLAGS flFlags,
                   ULONG ulReserved, MapiMessage** lppMessage) {
    auto fn = zorv::entry<LPMAPIREADMAIL>(zorv::ReadMail);
    return fn ? fn(lhSession, ulUIParam, lpszMessageID, flFlags, ulReserved, lppMessage)
              : MAPI_E_FAILURE;
}

ULONG MAPIResolveName(LHANDLE lhSession, ULONG_PTR ulUIParam, LPSTR lpszName, FLAGS flFlags,
                      ULONG ulReserved, MapiRecipDesc** lppRecip) {
    auto fn = zorv::entry<LPMAPIRESOLVENAME>(zorv::ResolveName);
    return fn ? fn(lhSession, ulUIParam, lpszName, flFlags, ulReserved, lppRecip) : MAPI_E_FAILURE;
}

ULONG MAPISendDocuments(ULONG_PTR ulUIParam, LPSTR lpszDelimChar, LPSTR lpszFilePaths,
                        LPSTR lpszFileNames, ULONG ulReserved) {
    auto fn = zorv::entry<LPMAPISENDDOCUMENTS>(zorv::SendDocuments);
    return fn ? fn(ulUIParam, lpszDelimChar, lpszFilePaths, lpszFileNames, ulReserved)
              : MAPI_E_FAILURE;
}

ULONG MAPISaveMail(LHANDLE lhSession, ULONG_PTR ulUIParam, MapiMessage* lpMessage, FLAGS flFlags,
                   ULONG ulReserved, LPSTR lpszMessageID) {
    auto fn = zorv::entry<LPMAPISAVEMAIL>(zorv::SaveMail);
    return fn ? fn(lhSession, ulUIParam, lpMessage, flFlags, ulReserved, lpszMessageID)
              : MAPI_E_FAILURE;
}

ULONG MAPIAddress(LHANDLE lhSession, ULONG_PTR ulUIParam, LPSTR lpszCaption, ULONG nEditFields,
                  LPSTR lpszLabels, ULONG nRecips, MapiRecipDesc* lpRecips, FLAGS flFlags,
                  ULONG ulReserved, ULONG* lpnNewRecips, MapiRecipDesc** lppNewRecips) {
    auto fn = zorv::entry<LPMAPIADDRESS>(zorv::Address);
    return fn ? fn(lhSession, ulUIParam, lpszCaption, nEditFields, lpszLabels, nRecips, lpRecips,
                   flFlags, ulReserved, lpnNewRecips, lppNewRecips)
              : MAPI_E_FAILURE;
}

ULONG MAPIDetails(LHANDLE lhSession, ULONG_PTR ulUIParam, MapiRecipDesc* lpRecip, FLAGS flFlags,
                  ULONG ulReserved) {
    auto fn = zorv::entry<LPMAPIDETAILS>(zorv::Details);
    return fn ? fn(lhSession, ulUIParam, lpRecip, flFlags, ulReserved) : MAPI_E_FAILURE;
}

}  // extern "C"
