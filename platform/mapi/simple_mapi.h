/*
 * Defines the plain records, constants and function types through which a caller, the bridge and a
 * provider exchange mail. The bridge finds the provider's functions by name at run time, where no
 * types are checked, so field order, widths and signatures must be identical in both builds. ULONG
 * is therefore fixed at 32 bits, since unsigned long has 64 on 64-bit Linux. The records own
 * nothing: when sending, their pointers refer to the caller's memory, and after a read to the
 * provider's, until MAPIFreeBuffer.
 */
#pragma once
// The Simple MAPI interface as the bridge and its providers speak it: the
// records, flags, result codes and entry-point types.  Strings are
// Windows-1252 and zero-terminated.

#include <cstdint>

extern "C" {

using ULONG = uint32_t;
using FLAGS = uint32_t;
using LHANDLE = uint32_t;
using LPLHANDLE = LHANDLE*;
using ULONG_PTR = uintptr_t;
using LPSTR = char*;

struct MapiFileDesc {
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition;  ///< 0xFFFFFFFF: the client places the attachment
    // The project's provider reads only this field when sending, and it must name a regular file,
    // or MAPISendMail returns MAPI_E_ATTACHMENT_NOT_FOUND.
    LPSTR lpszPathName;
    LPSTR lpszFileName;
    void* lpFileType;
};

// Serves for the sender as well as for recipients; ulRecipClass tells which.
struct MapiRecipDesc {
    ULONG ulReserved;
    ULONG ulRecipClass;  ///< MAPI_ORIG, MAPI_TO, MAPI_CC, MAPI_BCC
    LPSTR lpszName;
    // May begin with "SMTP:" in a message to send; the provider takes the prefix off.
    LPSTR lpszAddress;
    ULONG ulEIDSize;
    void* lpEntryID;
};

// Used in both directions, but the provider does not use the same fields in each: a send reads the
// subject, note, conversation id, recipients and files, while a read fills the subject, note,
// date, originator and recipients and leaves the others zero.
struct MapiMessage {
    ULONG ulReserved;
    LPSTR lpszSubject;
    LPSTR lpszNoteText;
    LPSTR lpszMessageType;
    // "yyyy/MM/dd HH:mm" in local time, or an empty string when the mail's date is unreadable.
    LPSTR lpszDateReceived;
    // Also marks the note's format when sending: a value containing "text/html" makes lpszNoteText
    // the HTML body.
    LPSTR lpszConversationID;
    FLAGS flFlags;
    MapiRecipDesc* lpOriginator;
    // Counts the elements of lpRecips. The provider treats a null array as no recipients, whatever
    // the count says.
    ULONG nRecipCount;
    MapiRecipDesc* lpRecips;
    // Stays 0 after a read, because attachments are not handed over.
    ULONG nFileCount;
    MapiFileDesc* lpFiles;
};

using LPMAPIFREEBUFFER = ULONG (*)(void* pv);
using LPMAPILOGOFF = ULONG (*)(LHANDLE lhSession, ULONG_PTR ulUIParam, FLAGS flFlags, ULONG ulReserved);
using LPMAPILOGON = ULONG (*)(ULONG_PTR ulUIParam, LPSTR lpszProfileName, LPSTR lpszPassword,
                              FLAGS flFlags, ULONG ulReserved, LPLHANDLE lplhSession);
using LPMAPIDELETEMAIL = ULONG (*)(LHANDLE lhSession, ULONG_PTR ulUIParam, LPSTR lpszMessageID,
                                   FLAGS flFlags, ULONG ulReserved);
using LPMAPIFINDNEXT = ULONG (*)(LHANDLE lhSession, ULONG_PTR ulUIParam, LPSTR lpszMessageType,
                                 LPSTR lpszSeedMessageID, FLAGS flFlags, ULONG ulReserved,
                                 LPSTR lpszMessageID);
using LPMAPISENDMAIL = ULONG (*)(LHANDLE lhSession, ULONG_PTR ulUIParam, MapiMessage* lpMessage,
                                 FLAGS flFlags, ULONG ulReserved);
using LPMAPIREADMAIL = ULONG (*)(LHANDLE lhSession, ULONG_PTR ulUIParam, LPSTR lpszMessageID,
                                 FLAGS flFlags, ULONG ulReserved, MapiMessage** lppMessage);
using LPMAPIRESOLVENAME = ULONG (*)(LHANDLE lhSession, ULONG_PTR ulUIParam, LPSTR lpszName,
                                    FLAGS flFlags, ULONG ulReserved, MapiRecipDesc** lppRecip);
using LPMAPISENDDOCUMENTS = ULONG (*)(ULONG_PTR ulUIParam, LPSTR lpszDelimChar, LPSTR lpszFilePaths,
                                      LPSTR lpszFileNames, ULONG ulReserved);
using LPMAPISAVEMAIL = ULONG (*)(LHANDLE lhSession, ULONG_PTR ulUIParam, MapiMessage* lpMessage,
                                 FLAGS flFlags, ULONG ulReserved, LPSTR lpszMessageID);
using LPMAPIADDRESS = ULONG (*)(LHANDLE lhSession, ULONG_PTR ulUIParam, LPSTR lpszCaption,
                                ULONG nEditFields, LPSTR lpszLabels, ULONG nRecips,
                                MapiRecipDesc* lpRecips, FLAGS flFlags, ULONG ulReserved,
                                ULONG* lpnNewRecips, MapiRecipDesc** lppNewRecips);
using LPMAPIDETAILS = ULONG (*)(LHANDLE lhSession, ULONG_PTR ulUIParam, MapiRecipDesc* lpRecip,
                                FLAGS flFlags, ULONG ulReserved);

}  // extern "C"

namespace zorv {

// Recipient classes.
inline constexpr ULONG MAPI_ORIG = 0;
inline constexpr ULONG MAPI_TO = 1;
inline constexpr ULONG MAPI_CC = 2;
inline constexpr ULONG MAPI_BCC = 3;

// Flags.
inline constexpr FLAGS MAPI_LOGON_UI = 0x1;
inline constexpr FLAGS MAPI_NEW_SESSION = 0x2;
// Chooses the way out in the provider's MAPISendMail: set, the composer opens; clear, the mail
// goes straight to the SMTP server and needs at least one recipient.
inline constexpr FLAGS MAPI_DIALOG = 0x8;
inline constexpr FLAGS MAPI_UNREAD_ONLY = 0x20;
inline constexpr FLAGS MAPI_ENVELOPE_ONLY = 0x40;
// Flags are single bits and combine with |. MAPI_ENVELOPE_ONLY | MAPI_PEEK is 0xC0 and reads a
// mail's headers without marking it read.
inline constexpr FLAGS MAPI_PEEK = 0x80;
inline constexpr FLAGS MAPI_GUARANTEE_FIFO = 0x100;
inline constexpr FLAGS MAPI_SUPPRESS_ATTACH = 0x800;

// Result codes.
inline constexpr ULONG SUCCESS_SUCCESS = 0;
inline constexpr ULONG MAPI_USER_ABORT = 1;
// A second name for the value 1, so a switch cannot have a case for both.
inline constexpr ULONG MAPI_E_USER_ABORT = MAPI_USER_ABORT;
// Also the bridge's own answer when no provider or entry point is found, so this code alone does
// not show which side failed.
inline constexpr ULONG MAPI_E_FAILURE = 2;
// From a direct send: the default account, its server or its sender address is not set.
inline constexpr ULONG MAPI_E_LOGIN_FAILURE = 3;
inline constexpr ULONG MAPI_E_INSUFFICIENT_MEMORY = 5;
inline constexpr ULONG MAPI_E_ATTACHMENT_NOT_FOUND = 11;
inline constexpr ULONG MAPI_E_ATTACHMENT_OPEN_FAILURE = 12;
inline constexpr ULONG MAPI_E_UNKNOWN_RECIPIENT = 14;
// The normal end of a walk with MAPIFindNext, and the answer for an empty inbox.
inline constexpr ULONG MAPI_E_NO_MESSAGES = 16;
// The id or seed is not in the inbox, for example because that mail has been deleted since.
inline constexpr ULONG MAPI_E_INVALID_MESSAGE = 17;
inline constexpr ULONG MAPI_E_INVALID_SESSION = 19;
inline constexpr ULONG MAPI_E_NETWORK_FAILURE = 23;
inline constexpr ULONG MAPI_E_INVALID_RECIPS = 25;
inline constexpr ULONG MAPI_E_NOT_SUPPORTED = 26;

/// Position value that lets the client place an attachment.
inline constexpr ULONG kMapiAnyPosition = 0xFFFFFFFFu;

}  // namespace zorv
