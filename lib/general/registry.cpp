/*
 * Reads text values from the registry and builds the current user's mail account list from them.
 * GetRegDefaultMailInfo first asks which account is the default, then tries a fixed series of
 * account keys instead of enumerating the subkeys. GetRegValue does each read and opens the key
 * anew; its "STIL" mode keeps keys that may well be absent from raising a message.
 */
#include "lib/general/registry.h"

#include <cstdio>

#include "lib/general/message.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

constexpr std::string_view kAccountManager = "Software\\Microsoft\\Internet Account Manager";

std::string accountPath(const std::string& key) {
    return std::string(kAccountManager) + "\\Accounts\\" + key;
}

// The account keys tried besides the default one: 00000001 to 00000099, then 0000000a to 0000000z.
std::vector<std::string> accountKeys() {
    std::vector<std::string> keys;
    for (int i = 1; i <= 99; ++i) {
        char buf[16];
        // Decimal with leading zeros, so 10 gives "00000010" and not a hexadecimal "0000000a".
        // Eight digits and the closing zero fit the buffer.
        std::snprintf(buf, sizeof buf, "%08d", i);
        keys.emplace_back(buf);
    }
    for (char c = 'a'; c <= 'z'; ++c) keys.push_back("0000000" + std::string(1, c));
    return keys;
}

}  // namespace

std::string GetRegValue(HKEY hRoot, std::string_view cKey, std::string_view cValue,
                        std::string_view cMode) {
    ZORV_ROUTINE("GETREGVALUE");
    const auto key = RegistryKey::open(hRoot, cKey);
    if (!key) {
        // The mode silences just the message; the result is "" either way. A key that opens but
        // lacks the value never gives a message.
        if (!Contains(cMode, "STIL"))
            ToonMelding("SU",
                        "Folder " + std::string(cKey) + " niet kunnen openen in het Register.");
        return {};
    }
    // A value that cannot be read gives an empty text.
    const std::string value = key->value(cValue).value_or(std::string());
    // Cuts at the first zero character, which stored registry text may carry at its end. Without
    // one, find gives npos and the whole text stays.
    return value.substr(0, value.find('\0'));
}

std::vector<MailAccountRow> GetRegDefaultMailInfo(bool lDefaultOnly) {
    ZORV_ROUTINE("GETREGDEFAULTMAILINFO");
    std::vector<MailAccountRow> rows;
    // Silent, because a user without this key simply has no default account.
    const std::string defaultKey =
        GetRegValue(HKEY_CURRENT_USER, kAccountManager, "Default Mail Account", "STIL");
    if (!AllTrim(defaultKey).empty()) {
        const std::string address =
            GetRegValue(HKEY_CURRENT_USER, accountPath(defaultKey), "SMTP Email Address");
        const std::string name =
            GetRegValue(HKEY_CURRENT_USER, accountPath(defaultKey), "SMTP Display Name");
        // The default account is listed even when its address is empty, unlike the accounts
        // further on. The row order is name, address, key, though the address is read first.
        rows.push_back({name, address, defaultKey});
    }
    if (lDefaultOnly) return rows;
    for (const auto& key : accountKeys()) {
        // The default account already has its row; without this test it would appear twice.
        if (key == defaultKey) continue;
        // Silent, because the key is a guess. The name is read after an address was found, so by
        // then the key is known to open.
        const std::string address =
            GetRegValue(HKEY_CURRENT_USER, accountPath(key), "SMTP Email Address", "STIL");
        if (AllTrim(address).empty()) continue;
        rows.push_back(
            {GetRegValue(HKEY_CURRENT_USER, accountPath(key), "SMTP Display Name"), address, key});
    }
    return rows;
}

}  // namespace zorv
