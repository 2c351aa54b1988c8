#pragma once
// The Simple MAPI bridge: the twelve Simple MAPI functions, exported under
// their own names.  At the first call the provider library named by the
// setting [Mail] MapiProvider (an absolute path; a bare name is never
// searched) is loaded and its twelve entry points bound; each wrapper then
// forwards to the entry point of its name.  Without a provider, or without
// that entry point, a wrapper returns MAPI_E_FAILURE.

#include <string>

#include "platform/mapi/simple_mapi.h"

extern "C" {

ULONG MAPIFreeBuffer(void* pv);
ULONG MAPILogoff(LHANDLE lhSession, ULONG_PTR ulUIParam, FLAGS flFlags, ULONG ulReserved);
/// ulReserved always reaches the provider as 0.
ULONG MAPILogon(ULONG_PTR ulUIParam, LPSTR lpszProfileName, LPSTR lpszPassword, FLAGS flFlags,
                ULONG ulReserved, LPLHANDLE lplhSession);
ULONG MAPIDeleteMail(LHANDLE lhSession, ULONG_PTR ulUIParam, LPSTR lpszMessageID, FLAGS flFlags,
                     ULONG ulReserved);
ULONG MAPIFindNext(LHANDLE lhSession, ULONG_PTR ulUIParam, LPSTR lpszMessageType,
                   LPSTR lpszSeedMessageID, FLAGS flFlags, ULONG ulReserved, LPSTR lpszMessageID);
ULONG MAPISendMail(LHANDLE lhSession, ULONG_PTR ulUIParam, MapiMessage* lpMessage, FLAGS flFlags,
                   ULONG ulReserved);
ULONG MAPIReadMail(LHANDLE lhSession, ULONG_PTR ulUIParam, LPSTR lpszMessageID, FLAGS flFlags,
                   ULONG ulReserved, MapiMessage** lppMessage);
ULONG MAPIResolveName(LHANDLE lhSession, ULONG_PTR ulUIParam, LPSTR lpszName, FLAGS flFlags,
                      ULONG ulReserved, MapiRecipDesc** lppRecip);
ULONG MAPISendDocuments(ULONG_PTR ulUIParam, LPSTR lpszDelimChar, LPSTR lpszFilePaths,
                        LPSTR lpszFileNames, ULONG ulReserved);
ULONG MAPISaveMail(LHANDLE lhSession, ULONG_PTR ulUIParam, MapiMessage* lpMessage, FLAGS flFlags,
                   ULONG ulReserved, LPSTR lpszMessageID);
ULONG MAPIAddress(LHANDLE lhSession, ULONG_PTR ulUIParam, LPSTR lpszCaption, ULONG nEditFields,
                  LPSTR lpszLabels, ULONG nRecips, MapiRecipDesc* lpRecips, FLAGS flFlags,
                  ULONG ulReserved, ULONG* lpnNewRecips, MapiRecipDesc** lppNewRecips);
ULONG MAPIDetails(LHANDLE lhSession, ULONG_PTR ulUIParam, MapiRecipDesc* lpRecip, FLAGS flFlags,
                  ULONG ulReserved);

}  // extern "C"

namespace zorv {

/// Loads the provider and binds its entry points (once; a failed load is
/// tried again at the next call).  TRUE when the provider is loaded.
bool _MAPIINIT();
/// Clears the entry points and releases the provider; runs at program end.
void _MAPIEXIT();

/// The settings key naming the provider library.
inline constexpr const char* kMapiProviderSection = "Mail";
inline constexpr const char* kMapiProviderKey = "MapiProvider";

/// How often the exit routine was registered (tests).
int mapiExitRegistrations();
/// Whether a provider is loaded now (tests).
bool mapiProviderLoaded();

}  // namespace zorv
