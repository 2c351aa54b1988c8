/*
 * Runs the tests in a sandbox: main makes one temporary root, points the XDG folders into it and
 * reloads the settings before the QApplication and the first test start. For each test a listener
 * installs a fresh recording UI and picks a folder under the root; ui() and tempDir() hand these
 * out through file-level globals. When a test ends, the listener reports unused answers and
 * removes the folder, and main removes the root last.
 */
#include <QApplication>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/settings/settings.h"
#include "tests/support/zorv_test.h"

namespace zorv::test {
namespace {

// Does not own the UI: the unique_ptr goes to setUi, so this pointer is good only while that
// object lives.
RecordingUi* g_ui = nullptr;
std::filesystem::path g_root;
std::filesystem::path g_testDir;

// Gives every test a fresh recording UI and folder, and checks that every
// scripted answer was used.
class UiListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& info) override {
        auto fresh = std::make_unique<RecordingUi>();
        fresh->setFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
        g_ui = fresh.get();
        setUi(std::move(fresh));
        // Suite FtpManualWindow with test SortKeys gives "FtpManualWindow.SortKeys" under the
        // root. The path is only worked out here; tempDir() creates the folder when a test asks
        // for it.
        g_testDir = g_root / (std::string(info.test_suite_name()) + "." + info.name());
        std::filesystem::remove_all(g_testDir);
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        // GoogleTest passes end events to the listeners in reverse order, so a failure added here
        // still counts before the default printer reports the result.
        if (g_ui && g_ui->unusedAnswers() > 0)
            ADD_FAILURE() << g_ui->unusedAnswers() << " scripted UI answer(s) were not used";
        std::filesystem::remove_all(g_testDir);
    }
};

}  // namespace

RecordingUi& ui() {
    return *g_ui;
}

std::filesystem::path tempDir() {
    std::filesystem::create_directories(g_testDir);
    return g_testDir;
}

std::filesystem::path sharedFixturesDir() {
    const char* env = std::getenv("ZORV_SHARED_FIXTURES");
    return std::filesystem::path(env && *env ? env : ZORV_SHARED_FIXTURES);
}

std::string sharedFixture(const std::string& rel) {
    const std::filesystem::path p = sharedFixturesDir() / rel;
    return std::filesystem::is_regular_file(p) ? p.string() : std::string();
}

std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour, int minute,
                                                int second) {
    std::tm tm{};
    // tm counts years from 1900 and months from 0, so June 2022 becomes 122 and 5. The -1 in
    // tm_isdst lets mktime find out whether summer time applies.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

std::filesystem::path writeFile(const std::filesystem::path& path, std::string_view bytes) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

}  // namespace zorv::test

// Leak reports stay off in the tests (the libraries' caches are never freed);
// ASAN_OPTIONS in the environment still wins.  A list in a test property would
// be split by CTest, so the default lives here.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

int main(int argc, char** argv) {
    using namespace zorv::test;
    // The final 0 keeps a platform already set in the environment. This must come before the
    // QApplication, which reads the variable when it is constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char tmpl[] = "/tmp/zorv-test-XXXXXX";
    g_root = mkdtemp(tmpl);
    for (const char* var :
         {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const auto dir = g_root / var;
        std::filesystem::create_directories(dir);
        setenv(var, dir.c_str(), 1);
    }
    // Qt wants a private runtime folder and says so on every start without one.
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); !run || !*run) {
        const auto dir = g_root / "runtime";
        std::filesystem::create_directories(dir);
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    // Comes after the XDG variables are set, so the reload cannot see the caller's own values of
    // them.
    zorv::Settings::instance().reload();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new UiListener);
    const int rc = RUN_ALL_TESTS();
    std::filesystem::remove_all(g_root);
    return rc;
}
