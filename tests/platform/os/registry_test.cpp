/*
 * Checks lookups in registry.ini: where the file lies, how root, path and value names are matched,
 * and that text outside ASCII survives.
 */
#include "platform/os/registry.h"

#include <gtest/gtest.h>

#include "platform/runtime/cp1252.h"
#include "platform/settings/settings.h"
#include "tests/support/outside_ascii.h"
#include "tests/support/zorv_test.h"

using namespace zorv;

TEST(OsRegistry, FileBesideTheSettingsAndKeysByRootAndPath) {
    EXPECT_EQ(RegistryKey::filePath(), Settings::configDir() + "/registry.ini");
    EXPECT_FALSE(RegistryKey::open(HKEY_CURRENT_USER, "Software"));

    test::writeFile(RegistryKey::filePath(),
                    "[HKEY_LOCAL_MACHINE\\Software\\Zorv]\n"
                    "Pad=C:\\Program Files\\Zorv;D:\\x\n"
                    "Spaties=\"  a  \"\n");
    // Letter case and leading, doubled or trailing backslashes make no difference to which key is
    // found.
    const auto key = RegistryKey::open(HKEY_LOCAL_MACHINE, "\\SOFTWARE\\\\zorv\\");
    ASSERT_TRUE(key);
    // The semicolon starts no comment and the backslashes are no escapes: the value is the rest of
    // the line.
    EXPECT_EQ(key->value("pad"), "C:\\Program Files\\Zorv;D:\\x");
    // The quotes are taken off, and they keep the outer blanks.
    EXPECT_EQ(key->value("Spaties"), "  a  ");
    EXPECT_FALSE(key->value("Anders"));
    EXPECT_FALSE(RegistryKey::open(HKEY_CURRENT_USER, "Software\\Zorv"));
    EXPECT_FALSE(RegistryKey::open(0x12345, "Software\\Zorv")) << "no such root";
}

TEST(OsRegistry, FolderAndValuesKeepNamesOutsideAscii) {
    for (const char* name : test::kOutsideAsciiNames) {
        SCOPED_TRACE(name);
        const std::filesystem::path config = test::tempDir() / name;
        // The settings folder follows this variable, so each name is tried both in the path of the
        // file and in a value inside it.
        test::EnvGuard env("XDG_CONFIG_HOME", config.string());
        const std::string folder = std::string("/data/") + name;
        test::writeFile(config / "zorv" / "registry.ini",
                        "[HKEY_CURRENT_USER\\Software\\Zorv]\nData=" + folder + "\n");
        const auto key = RegistryKey::open(HKEY_CURRENT_USER, "Software\\Zorv");
        ASSERT_TRUE(key);
        ASSERT_TRUE(key->value("Data"));
        EXPECT_EQ(pathToUtf8(*key->value("Data")).bytes(), folder);
    }
}
