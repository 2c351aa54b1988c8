/*
 * Checks reading values and mail accounts from a registry that is kept as a text file,
 * registry.ini, in the settings folder. Each section header in that file is a full key path, and
 * the lines below it are the values. The tests write the file as needed and then ask GetRegValue
 * for one value or GetRegDefaultMailInfo for rows of name, address and account key. SetUp removes
 * the file, so a test begins with an empty registry.
 */
#include "lib/general/registry.h"

#include <gtest/gtest.h>

#include "lib/general/message.h"
#include "platform/settings/settings.h"
#include "tests/support/zorv_test.h"

using namespace zorv;

namespace {

// The section that holds the default account number. The accounts themselves are sections below
// it, built by account().
const std::string kManager = "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Account Manager]\n";

std::string account(const std::string& key, const std::string& lines) {
    return "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Account Manager\\Accounts\\" + key +
           "]\n" + lines;
}

struct RegistryTest : ::testing::Test {
    void SetUp() override {
        // Test mode is on because several tests count the traces that a missing key leaves.
        TestVersie(true);
        std::filesystem::remove(Settings::configDir() + "/registry.ini");
    }
    void TearDown() override { TestVersie(false); }
    static void writeRegistry(const std::string& text) {
        test::writeFile(Settings::configDir() + "/registry.ini", text);
    }
};

using Rows = std::vector<MailAccountRow>;

}  // namespace

TEST_F(RegistryTest, GetRegValueReadsValuesAndReportsMissingKeys) {
    writeRegistry("[HKEY_CURRENT_USER\\Software\\Zorv]\nNaam=Caf\xC3\xA9 de Zon\nLeeg=\n");
    // The file holds é in UTF-8 as C3 A9, while the answer carries the single byte E9.
    EXPECT_EQ(GetRegValue(HKEY_CURRENT_USER, "Software\\Zorv", "Naam"), "Caf\xE9 de Zon");
    EXPECT_EQ(GetRegValue(HKEY_CURRENT_USER, "software/zorv/", "NAAM"), "Caf\xE9 de Zon")
        << "case and separators";
    EXPECT_EQ(GetRegValue(HKEY_CURRENT_USER, "Software\\Zorv", "Leeg"), "");
    EXPECT_TRUE(test::ui().traces().empty());

    // A value that cannot be read is empty, not a row of blanks.
    EXPECT_EQ(GetRegValue(HKEY_CURRENT_USER, "Software\\Zorv", "Ontbreekt"), "");
    EXPECT_TRUE(test::ui().traces().empty());

    // The same path under another root is another key.
    EXPECT_EQ(GetRegValue(HKEY_LOCAL_MACHINE, "Software\\Zorv", "Naam"), "");
    ASSERT_EQ(test::ui().traces().size(), 1u);
    // rfind with position 0 tests whether the trace starts with this text, so more may follow it.
    EXPECT_EQ(test::ui().traces()[0].text.rfind(
                  "Folder Software\\Zorv niet kunnen openen in het Register.", 0),
              0u);

    // The count stays at the one trace of the previous lookup.
    EXPECT_EQ(GetRegValue(HKEY_CURRENT_USER, "Software\\Elders", "Naam", "STIL"), "");
    EXPECT_EQ(test::ui().traces().size(), 1u) << "STIL: no trace";
}

TEST_F(RegistryTest, WithoutARegistryFileEveryKeyIsMissing) {
    EXPECT_EQ(GetRegValue(HKEY_CURRENT_USER, "Software\\Zorv", "Naam", "STIL"), "");
    EXPECT_TRUE(GetRegDefaultMailInfo(false).empty());
    EXPECT_TRUE(test::ui().traces().empty());
}

TEST_F(RegistryTest, DefaultAccountOnly) {
    writeRegistry(
        kManager + "Default Mail Account=00000002\n" +
        account("00000002", "SMTP Email Address=jan@example.nl\nSMTP Display Name=Jan Jansen\n") +
        account("00000001", "SMTP Email Address=piet@example.nl\nSMTP Display Name=Piet\n"));
    // With true only the default account is returned, so Piet is left out although his account is
    // complete.
    EXPECT_EQ(GetRegDefaultMailInfo(true), (Rows{{"Jan Jansen", "jan@example.nl", "00000002"}}));
}

TEST_F(RegistryTest, DefaultFirstThenTheOthersInKeyOrder) {
    writeRegistry(
        kManager + "Default Mail Account=00000002\n" +
        account("0000000b", "SMTP Email Address=b@example.nl\nSMTP Display Name=B\n") +
        account("00000002", "SMTP Email Address=jan@example.nl\nSMTP Display Name=Jan\n") +
        account("00000099", "SMTP Email Address=n@example.nl\n") +
        account("00000003", "SMTP Display Name=Zonder adres\n") +
        account("00000100", "SMTP Email Address=te.ver@example.nl\n") +
        account("00000001", "SMTP Email Address=piet@example.nl\nSMTP Display Name=Piet\n"));
    // Jan leads as the default and the rest follow by key. 00000099 stands before 0000000b, which
    // a plain text sort would turn round. 00000003 is left out because it has no address, and
    // 00000100 is not listed even though it has one. A missing display name gives an empty first
    // field.
    EXPECT_EQ(GetRegDefaultMailInfo(false), (Rows{{"Jan", "jan@example.nl", "00000002"},
                                                  {"Piet", "piet@example.nl", "00000001"},
                                                  {"", "n@example.nl", "00000099"},
                                                  {"B", "b@example.nl", "0000000b"}}));
}

TEST_F(RegistryTest, DefaultAccountWithoutAddressIsListed) {
    writeRegistry(kManager + "Default Mail Account=0000000a\n" +
                  account("0000000a", "SMTP Display Name=Alleen naam\n"));
    // The default account is kept without an address, while another account in that state is
    // skipped. Its key may also end in a letter.
    EXPECT_EQ(GetRegDefaultMailInfo(false), (Rows{{"Alleen naam", "", "0000000a"}}));
}

TEST_F(RegistryTest, NoDefaultAccount) {
    writeRegistry(kManager + account("0000000z", "SMTP Email Address=z@example.nl\n") +
                  account("00000005", "SMTP Email Address=v@example.nl\n"));
    EXPECT_EQ(GetRegDefaultMailInfo(false),
              (Rows{{"", "v@example.nl", "00000005"}, {"", "z@example.nl", "0000000z"}}));
    // When no default is named, asking for the default alone gives no rows rather than the first
    // account found.
    EXPECT_TRUE(GetRegDefaultMailInfo(true).empty());
}
