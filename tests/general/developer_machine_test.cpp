/*
 * Checks when a computer counts as a developer machine. The answer depends on three markers from
 * the Developer section of zorv.ini: part of a folder name, a folder and a file. The fixture
 * builds a home folder that can satisfy all three, and configure writes the ini file and reloads
 * Settings before IsOntwikkelComputer is asked. The answer must come without any message to the
 * user.
 */
#include "lib/general/developer_machine.h"

#include <cstdlib>
#include <filesystem>

#include "platform/settings/settings.h"
#include "tests/general/home_guard.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;

class DeveloperMachine : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder's name contains the marker text, which the case "OnTwikKel" shows is compared
        // without regard to capitals.
        home_ = test::tempDir() / "ontwikkel";
        guard_ = std::make_unique<test::HomeGuard>(home_);
        docs_ = home_ / "Documents";
        fs::create_directories(docs_ / "Zorv" / "Bron");
        test::writeFile(docs_ / "Zorv" / "ontwikkel.txt", "");
    }
    void TearDown() override {
        // The ini file and the loaded settings go first, while the home guard still holds.
        // Settings is one shared instance, so without the reload later tests would still see these
        // markers.
        fs::remove(ini());
        Settings::instance().reload();
        guard_.reset();
    }
    static fs::path ini() { return fs::path(Settings::configDir()) / "zorv.ini"; }
    // Reloads after writing, because the shared Settings instance may already have been read.
    static void configure(const std::string& marker, const std::string& folder,
                          const std::string& file) {
        test::writeFile(ini(), "[Developer]\nFolderNameMarker=" + marker +
                                   "\nMarkerFolder=" + folder + "\nMarkerFile=" + file + "\n");
        Settings::instance().reload();
    }
    fs::path home_, docs_;
    std::unique_ptr<test::HomeGuard> guard_;
};

TEST_F(DeveloperMachine, NotConfiguredMeansNo) {
    EXPECT_FALSE(IsOntwikkelComputer());
    // The folder and the file exist here, so it is the missing name marker alone that makes the
    // answer no.
    configure("", "Zorv/Bron", "Zorv/ontwikkel.txt");
    EXPECT_FALSE(IsOntwikkelComputer());
    EXPECT_TRUE(test::ui().calls().empty());
}

TEST_F(DeveloperMachine, AllThreeMarkersMustHold) {
    // The first case satisfies all three markers; each of the others breaks just one, so no marker
    // can be ignored unnoticed.
    const struct {
        const char* marker;
        const char* folder;
        const char* file;
        bool yes;
    } cases[] = {
        {"OnTwikKel", "Zorv/Bron", "Zorv/ontwikkel.txt", true},
        {"elders", "Zorv/Bron", "Zorv/ontwikkel.txt", false},
        {"ontwikkel", "Zorv/Weg", "Zorv/ontwikkel.txt", false},
        {"ontwikkel", "Zorv/Bron", "Zorv/weg.txt", false},
        {"ontwikkel", "Zorv/Bron", "Zorv/Bron", false},  // a folder is no marker file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.marker) + " " + c.folder + " " + c.file);
        configure(c.marker, c.folder, c.file);
        EXPECT_EQ(IsOntwikkelComputer(), c.yes);
    }
    EXPECT_TRUE(test::ui().calls().empty());
}

}  // namespace
}  // namespace zorv
