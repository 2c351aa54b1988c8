#pragma once
// Shared ground of the mail tests: a real SMTP server on 127.0.0.1, the
// settings and registry files, the fake Simple MAPI provider's state and
// stand-in desktop tools on PATH.

#include <dlfcn.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fake_provider.h"
#include "platform/os/process.h"
#include "platform/settings/settings.h"
#include "support/ready_server.h"
#include "support/zorv_test.h"

namespace zorv::test {

/// An SMTP server (python3-aiosmtpd) for one test, stopped when it goes away.
class SmtpTestServer {
public:
    explicit SmtpTestServer(std::vector<std::string> options = {}) {
        static int serial = 0;
        dir_ = tempDir() / ("smtp" + std::to_string(++serial));
        std::filesystem::create_directories(dir_);
        std::vector<std::string> argv = {"/usr/bin/python3",
                                         std::string(MAIL_TEST_SUPPORT) + "/smtp_sink.py", "--dir",
                                         dir_.string()};
        argv.insert(argv.end(), options.begin(), options.end());
        port_ = startWithReadyLine(process_, argv, "the SMTP server script", problem_);
    }
    ~SmtpTestServer() {
        if (process_.pid() > 0) {
            ::kill(process_.pid(), SIGTERM);
            process_.waitFor(std::chrono::seconds(5));
        }
    }
    bool running() const { return port_ != 0; }
    /// Why the server is not running.
    const std::string& problem() const { return problem_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }
    /// The number of mails taken so far.
    int mails() const {
        int n = 0;
        while (std::filesystem::exists(dir_ / (std::to_string(n + 1) + ".eml"))) ++n;
        return n;
    }
    /// A file the server wrote for mail `n` ("eml", "subject", "body", "att.1.data", ...).
    std::string part(int n, const std::string& what) const {
        return readFile(dir_ / (std::to_string(n) + "." + what));
    }
    bool hasPart(int n, const std::string& what) const {
        return std::filesystem::exists(dir_ / (std::to_string(n) + "." + what));
    }

private:
    std::filesystem::path dir_;
    Process process_;
    std::string problem_;
    int port_ = 0;
};

/// Writes zorv.ini (readable by the owner only) and reloads the settings.
inline void writeSettings(const std::string& text) {
    const auto path = std::filesystem::path(Settings::configDir()) / "zorv.ini";
    writeFile(path, text);
    std::filesystem::permissions(
        path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    Settings::instance().reload();
}

/// Writes registry.ini beside the settings.
inline void writeRegistry(const std::string& text) {
    writeFile(std::filesystem::path(Settings::configDir()) / "registry.ini", text);
}

/// A default mail account with this SMTP server (and user name when given).
inline void writeMailAccount(const std::string& name, const std::string& address,
                             const std::string& server, const std::string& port,
                             const std::string& user = {}) {
    std::string text =
        "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Account Manager]\n"
        "Default Mail Account=00000002\n"
        "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Account Manager\\Accounts\\00000002]\n"
        "SMTP Display Name=" +
        name + "\nSMTP Email Address=" + address + "\nSMTP Server=" + server +
        "\nSMTP Port=" + port + "\n";
    if (!user.empty()) text += "SMTP User Name=" + user + "\n";
    writeRegistry(text);
}

/// The state of a loaded fake provider (null when that module is not loaded).
inline FakeState* fakeState(const char* path = FAKE_MAPI_FULL) {
    void* handle = ::dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return nullptr;
    auto fn = reinterpret_cast<FakeStateFn>(::dlsym(handle, "fake_state"));
    ::dlclose(handle);
    return fn ? fn() : nullptr;
}

/// Puts a script named `name` first on PATH that writes its arguments, one a
/// line, to `name`.args in the test folder and ends with `exitCode`.
inline std::filesystem::path fakeTool(const std::string& name, int exitCode = 0) {
    const auto bin = tempDir() / "bin";
    const auto args = tempDir() / (name + ".args");
    const auto script =
        writeFile(bin / name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                  args.string() + "'\nexit " + std::to_string(exitCode) + "\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const std::string path = bin.string() + ":" + std::getenv("PATH");
    ::setenv("PATH", path.c_str(), 1);
    return args;
}

}  // namespace zorv::test
