#pragma once
// What the fake Simple MAPI provider saw, and how it answers.  The tests
// reach it by opening the same module (RTLD_NOLOAD) and asking for
// "fake_state".

#include <string>
#include <vector>

#include "platform/mapi/simple_mapi.h"

struct FakeRecipient {
    ULONG recipClass = 0;
    std::string name;
    std::string address;
};

struct FakeFile {
    ULONG position = 0;
    std::string path;
};

struct FakeState {
    // Answers.
    ULONG result = 0;           ///< what every entry point returns
    ULONG logonResult = 0;      ///< what MAPILogon returns
    LHANDLE session = 4711;     ///< the session MAPILogon hands out
    std::string chdirOnSend;    ///< a folder MAPISendMail changes to
    // What was seen.
    std::vector<std::string> calls;
    ULONG_PTR uiParam = 0;
    std::string profile;
    std::string password;
    FLAGS flags = 0;
    ULONG reserved = 99;
    LHANDLE sessionSeen = 0;
    std::string folderAtCall;
    bool hasConversationId = false;
    std::string subject;
    std::string noteText;
    std::string conversationId;
    bool hasSubject = false;
    std::vector<FakeRecipient> recipients;
    std::vector<FakeFile> files;
};

using FakeStateFn = FakeState* (*)();
