/*
 * Checks how the bridge loads, binds and releases a provider module, using fake modules that
 * record the calls they get. A test names a module in the settings, makes a bridge call, which
 * loads the module on demand, and then reads what arrived through fakeState. That order matters,
 * because fakeState finds only a module that is already loaded and gives null otherwise. The
 * bridge's own view comes from mapiProviderLoaded and mapiExitRegistrations.
 */
#include "platform/mapi/mapi_bridge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "mail_test_support.h"

namespace zorv {
namespace {

using test::fakeState;
using test::writeSettings;

void useProvider(const std::string& path) {
    writeSettings("[Mail]\nMapiProvider=" + path + "\n");
}

TEST(MapiBridge, WithoutProviderEveryCallFailsAndNothingIsRegistered) {
    LHANDLE session = 5;
    EXPECT_EQ(MAPILogon(0, nullptr, nullptr, MAPI_LOGON_UI, 0, &session), MAPI_E_FAILURE);
    // With a provider loaded the same call returns 0, as a later test shows. The failure here is
    // the bridge's own answer when it has nowhere to pass the call.
    EXPECT_EQ(MAPIFreeBuffer(nullptr), MAPI_E_FAILURE);
    EXPECT_FALSE(mapiProviderLoaded());
    EXPECT_EQ(mapiExitRegistrations(), 0);
}

TEST(MapiBridge, ABareNameIsNeverSearched) {
    // A library of that name in the working folder and on the library path is not taken.
    const auto dir = test::tempDir();
    // A working module is put in place, so the refusal comes from the name and not from a missing
    // file.
    std::filesystem::copy_file(FAKE_MAPI_FULL, dir / "libfakemapi.so");
    std::filesystem::current_path(dir);
    // The second name matters because dlopen takes a name with a slash as a path from the working
    // folder, where the copy lies. The bridge has to turn it down itself.
    for (const std::string name : {"libfakemapi.so", "./libfakemapi.so"}) {
        useProvider(name);
        LHANDLE session = 0;
        EXPECT_EQ(MAPILogon(0, nullptr, nullptr, 0, 0, &session), MAPI_E_FAILURE) << name;
        EXPECT_FALSE(mapiProviderLoaded()) << name;
    }
    EXPECT_EQ(mapiExitRegistrations(), 0);
}

TEST(MapiBridge, AFailedLoadIsTriedAgainAtTheNextCall) {
    useProvider((test::tempDir() / "missing.so").string());
    LHANDLE session = 0;
    EXPECT_EQ(MAPILogon(0, nullptr, nullptr, 0, 0, &session), MAPI_E_FAILURE);
    // The exit routine is registered only once a load succeeds, so this failed try leaves the
    // count at 0 and the next one raises it to 1.
    EXPECT_EQ(mapiExitRegistrations(), 0);

    useProvider(FAKE_MAPI_FULL);
    EXPECT_EQ(MAPILogon(0, nullptr, nullptr, 0, 0, &session), SUCCESS_SUCCESS);
    EXPECT_EQ(session, 4711u);
    EXPECT_TRUE(mapiProviderLoaded());
    EXPECT_EQ(mapiExitRegistrations(), 1);
}

TEST(MapiBridge, LogonPassesItsArgumentsButAlwaysReservedZero) {
    useProvider(FAKE_MAPI_FULL);
    LHANDLE session = 0;
    char profile[] = "profiel";
    char password[] = "geheim";
    EXPECT_EQ(MAPILogon(33, profile, password, MAPI_LOGON_UI | MAPI_NEW_SESSION, 77, &session), 0u);
    FakeState* fake = fakeState();
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->uiParam, 33u);
    EXPECT_EQ(fake->profile, "profiel");
    EXPECT_EQ(fake->password, "geheim");
    EXPECT_EQ(fake->flags, MAPI_LOGON_UI | MAPI_NEW_SESSION);
    // FakeState starts `reserved` at 99, so a 0 proves that the logon call wrote it and that the
    // 77 was replaced.
    EXPECT_EQ(fake->reserved, 0u);

    EXPECT_EQ(MAPILogoff(session, 0, 0, 12), 0u);
    EXPECT_EQ(fake->reserved, 12u) << "only the logon's reserved argument is replaced";
}

TEST(MapiBridge, EveryWrapperReachesItsEntryPointAndHandsBackItsResult) {
    useProvider(FAKE_MAPI_FULL);
    // The first call may be any wrapper; it binds all twelve.
    ASSERT_EQ(MAPIFreeBuffer(nullptr), 0u);
    FakeState* fake = fakeState();
    ASSERT_NE(fake, nullptr);
    // Two different codes, neither of them 0, tell the logon's own answer from the one the other
    // entry points share, and both from a plain success.
    fake->result = MAPI_E_INVALID_SESSION;
    fake->logonResult = MAPI_E_LOGIN_FAILURE;
    LHANDLE h = 0;
    ULONG n = 0;
    const std::vector<std::pair<std::string, std::function<ULONG()>>> cases = {
        {"MAPIFreeBuffer", [] { return MAPIFreeBuffer(nullptr); }},
        {"MAPILogoff", [] { return MAPILogoff(1, 0, 0, 0); }},
        {"MAPILogon", [&] { return MAPILogon(0, nullptr, nullptr, 0, 0, &h); }},
        {"MAPIDeleteMail", [] { return MAPIDeleteMail(1, 0, nullptr, 0, 0); }},
        {"MAPIFindNext", [] { return MAPIFindNext(1, 0, nullptr, nullptr, 0, 0, nullptr); }},
        {"MAPISendMail", [] { return MAPISendMail(1, 0, nullptr, 0, 0); }},
        {"MAPIReadMail", [] { return MAPIReadMail(1, 0, nullptr, 0, 0, nullptr); }},
        {"MAPIResolveName", [] { return MAPIResolveName(1, 0, nullptr, 0, 0, nullptr); }},
        {"MAPISendDocuments", [] { return MAPISendDocuments(0, nullptr, nullptr, nullptr, 0); }},
        {"MAPISaveMail", [] { return MAPISaveMail(1, 0, nullptr, 0, 0, nullptr); }},
        {"MAPIAddress",
         [&] { return MAPIAddress(1, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, &n, nullptr); }},
        {"MAPIDetails", [] { return MAPIDetails(1, 0, nullptr, 0, 0); }},
    };
    for (const auto& [name, call] : cases) {
        // Emptied before each call, so that exactly one entry shows the wrapper reached its own
        // entry point and no other.
        fake->calls.clear();
        const ULONG expected = name == "MAPILogon" ? MAPI_E_LOGIN_FAILURE : MAPI_E_INVALID_SESSION;
        EXPECT_EQ(call(), expected) << name;
        ASSERT_EQ(fake->calls.size(), 1u) << name;
        EXPECT_EQ(fake->calls[0], name);
    }
}

TEST(MapiBridge, AMissingEntryPointFailsOnlyThatWrapper) {
    useProvider(FAKE_MAPI_PARTIAL);
    // This is the first call, so it loads the module and then finds no such entry point. The
    // module has to stay loaded for the send below.
    EXPECT_EQ(MAPIDetails(1, 0, nullptr, 0, 0), MAPI_E_FAILURE);
    EXPECT_TRUE(mapiProviderLoaded());
    EXPECT_EQ(MAPISendMail(1, 0, nullptr, 0, 0), SUCCESS_SUCCESS);
    FakeState* fake = fakeState(FAKE_MAPI_PARTIAL);
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->calls, std::vector<std::string>{"MAPISendMail"});
}

TEST(MapiBridge, TheExitRoutineIsRegisteredOnceAndReleasesTheProvider) {
    useProvider(FAKE_MAPI_FULL);
    LHANDLE session = 0;
    EXPECT_EQ(MAPILogon(0, nullptr, nullptr, 0, 0, &session), 0u);
    EXPECT_EQ(MAPILogoff(session, 0, 0, 0), 0u);
    EXPECT_EQ(mapiExitRegistrations(), 1);

    _MAPIEXIT();
    EXPECT_FALSE(mapiProviderLoaded());
    // Any FakeState pointer taken before the release is dead from here on; after a new load it
    // must be asked for again.
    EXPECT_EQ(fakeState(), nullptr) << "the provider was released";
    _MAPIEXIT();  // nothing loaded: nothing to do

    EXPECT_EQ(MAPILogon(0, nullptr, nullptr, 0, 0, &session), 0u);
    EXPECT_TRUE(mapiProviderLoaded());
    // The second load registers nothing new: the count is for the whole process, and the first
    // registration still stands.
    EXPECT_EQ(mapiExitRegistrations(), 1);
}

}  // namespace
}  // namespace zorv
