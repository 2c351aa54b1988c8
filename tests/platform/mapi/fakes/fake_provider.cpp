// A Simple MAPI provider for the tests: records what it is called with and
// answers as the test tells it.  Built once with all twelve entry points and
// once without MAPIDetails.

#include "fake_provider.h"

#include <unistd.h>

#include <climits>

namespace {

// The one record behind all entry points, created on first use. It lasts as long as the library is
// loaded, so values carry over from one call to the next until something overwrites them.
FakeState& state() {
    static FakeState s;
    return s;
}

// Turns a null pointer into an empty string, because building a std::string from null is
// undefined. Where the difference matters, a separate has... flag keeps it.
std::string text(const char* s) {
    return s ? s : "";
}

// Logs the call and the current folder, then returns the result the test has set. If getcwd fails,
// folderAtCall keeps its earlier value.
ULONG called(const char* name) {
    state().calls.push_back(name);
    char cwd[PATH_MAX] = {};
    if (::getcwd(cwd, sizeof cwd)) state().folderAtCall = cwd;
    return state().result;
}

}  // namespace

extern "C" {

// Gives the test the same record the entry points use, both to set answers beforehand and to read
// what was seen.
FakeState* fake_state() {
    return &state();
}

ULONG MAPIFreeBuffer(void*) {
    return called("MAPIFreeBuffer");
}

ULONG MAPILogoff(LHANDLE lhSession, ULONG_PTR, FLAGS flFlags, ULONG ulReserved) {
    state().sessionSeen = lhSession;
    state().flags = flFlags;
    state().reserved = ulReserved;
    return called("MAPILogoff");
}

ULONG MAPILogon(ULONG_PTR ulUIParam, LPSTR lpszProfileName, LPSTR lpszPassword, FLAGS flFlags,
                ULONG ulReserved, LPLHANDLE lplhSession) {
    FakeState& s = state();
    // The general result is ignored here: logon answers with logonResult, so a test can let the
    // logon succeed and a later call fail.
    called("MAPILogon");
    s.uiParam = ulUIParam;
    s.profile = text(lpszProfileName);
    s.password = text(lpszPassword);
    s.flags = flFlags;
    s.reserved = ulReserved;
    // A failed logon hands out session 0 and never the prepared handle.
    if (lplhSession) *lplhSession = s.logonResult == 0 ? s.session : 0;
    return s.logonResult;
}

ULONG MAPIDeleteMail(LHANDLE, ULONG_PTR, LPSTR, FLAGS, ULONG) {
    return called("MAPIDeleteMail");
}

ULONG MAPIFindNext(LHANDLE, ULONG_PTR, LPSTR, LPSTR, FLAGS, ULONG, LPSTR) {
    return called("MAPIFindNext");
}

ULONG MAPISendMail(LHANDLE lhSession, ULONG_PTR ulUIParam, MapiMessage* m, FLAGS flFlags,
                   ULONG ulReserved) {
    FakeState& s = state();
    // Comes before the chdir at the end, so folderAtCall shows the folder the caller was in and
    // not the one this function moves to.
    const ULONG r = called("MAPISendMail");
    s.sessionSeen = lhSession;
    s.uiParam = ulUIParam;
    s.flags = flFlags;
    s.reserved = ulReserved;
    // Emptied first, so the lists describe only the latest send, even when the message is null.
    s.recipients.clear();
    s.files.clear();
    if (m) {
        // Records null separately, since text() makes a missing subject and an empty one look the
        // same.
        s.hasSubject = m->lpszSubject != nullptr;
        s.subject = text(m->lpszSubject);
        s.noteText = text(m->lpszNoteText);
        s.hasConversationId = m->lpszConversationID != nullptr;
        s.conversationId = text(m->lpszConversationID);
        for (ULONG i = 0; i < m->nRecipCount; ++i)
            s.recipients.push_back({m->lpRecips[i].ulRecipClass, text(m->lpRecips[i].lpszName),
                                    text(m->lpRecips[i].lpszAddress)});
        for (ULONG i = 0; i < m->nFileCount; ++i)
            s.files.push_back({m->lpFiles[i].nPosition, text(m->lpFiles[i].lpszPathName)});
    }
    // Imitates a provider that changes the process's folder during a send. A failure appears as an
    // extra entry in `calls`, where a test comparing that list will notice it.
    if (!s.chdirOnSend.empty() && ::chdir(s.chdirOnSend.c_str()) != 0) s.calls.push_back("chdir failed");
    return r;
}

ULONG MAPIReadMail(LHANDLE, ULONG_PTR, LPSTR, FLAGS, ULONG, MapiMessage**) {
    return called("MAPIReadMail");
}

ULONG MAPIResolveName(LHANDLE, ULONG_PTR, LPSTR, FLAGS, ULONG, MapiRecipDesc**) {
    return called("MAPIResolveName");
}

ULONG MAPISendDocuments(ULONG_PTR, LPSTR, LPSTR, LPSTR, ULONG) {
    return called("MAPISendDocuments");
}

ULONG MAPISaveMail(LHANDLE, ULONG_PTR, MapiMessage*, FLAGS, ULONG, LPSTR) {
    return called("MAPISaveMail");
}

ULONG MAPIAddress(LHANDLE, ULONG_PTR, LPSTR, ULONG, LPSTR, ULONG, MapiRecipDesc*, FLAGS, ULONG,
                  ULONG*, MapiRecipDesc**) {
    return called("MAPIAddress");
}

#ifndef FAKE_WITHOUT_DETAILS
// With FAKE_WITHOUT_DETAILS defined this symbol does not exist, so looking it up by name in that
// build fails.
ULONG MAPIDetails(LHANDLE, ULONG_PTR, MapiRecipDesc*, FLAGS, ULONG) {
    return called("MAPIDetails");
}
#endif

}  // extern "C"
