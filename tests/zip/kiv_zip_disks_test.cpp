// Drive checks, disk prompts and part files of the archive object, through
// the fake volume service and the Linux one.

#include <gtest/gtest.h>

#include <functional>

#include "lib/zip/kiv_zip_file.h"
#include "platform/volumes/fake_volumes.h"
#include "platform/volumes/volume_service.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;

// A recording UI service that lets the test change the disk after a prompt.
class PromptUi : public RecordingUi {
public:
    // Called with the number of boxes shown so far, counting the present one, so the first prompt
    // passes 1.
    std::function<void(int)> afterBox;
    int messageBox(const MessageBoxRequest& request) override {
        // The base class records the box and picks the queued answer first. The hook then runs
        // before the answer gets back to the prompting code, so a disk swapped in the hook is what
        // the next disk check finds.
        const int answer = RecordingUi::messageBox(request);
        if (afterBox) afterBox(static_cast<int>(boxes().size()));
        return answer;
    }
};

class ZipDiskTest : public ::testing::Test {
protected:
    // Installs fake volumes and a scripted UI for the whole process and keeps the former services
    // for TearDown. Drive A starts with the third disk of a set in it, which is the wrong one for
    // the prompts that ask for volume 2.
    void SetUp() override {
        auto fake = std::make_unique<FakeVolumes>();
        // The service is moved into setVolumes below, so this raw pointer is how the tests still
        // reach it; it is valid until TearDown puts the former service back.
        volumes_ = fake.get();
        fake->addDrive("A:\\", DRIVE_REMOVABLE,
                       {std::string("PKBACK# 003"), DiskSpace{1457664, 1000}, true});
        fake->addDrive("C:\\", DRIVE_FIXED,
                       {std::string("SYSTEM"), DiskSpace{1u << 30, 1u << 20}, true});
        previousVolumes_ = setVolumes(std::move(fake));
        auto prompts = std::make_unique<PromptUi>();
        prompts->setFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
        ui_ = prompts.get();
        previousUi_ = setUi(std::move(prompts));
        zip_ = KivZipFile::create();
        // A real file, although its drive is faked: once the label check passes, the reader needs
        // something it can open.
        archive_ = test::writeFile(test::tempDir() / "BACKUP.ZIP", "volume");
    }
    void TearDown() override {
        setVolumes(std::move(previousVolumes_));
        setUi(std::move(previousUi_));
    }
    // A volume of a set on drive A being read: volume `current` of `last`.
    void readingFromA(int32_t current, int32_t last) {
        auto& s = zip_->state();
        s.cDriveRoot = "A:\\";
        s.cZipPath = archive_.string();
        // Both numbers count from zero while prompts and labels count from one, so current 0 and
        // last 2 mean the first volume of 3.
        s.nCurrentDisk = current;
        s.nLastDisk = last;
    }
    // Runs `work` as an operation would; the number of the error it raised, 0 for none.
    static int32_t raised(const std::function<void()>& work, bool* display = nullptr) {
        // Without an active scope a raise would go to the error handler and return, and the catch
        // below would have nothing to receive.
        RecoverScope scope;
        try {
            work();
        } catch (const KivZipFileError& e) {
            // Written just when an error arrives; without one the caller's variable keeps its
            // value.
            if (display) *display = e.lDisplayMsg();
            return e.nResident();
        }
        return 0;
    }

    FakeVolumes* volumes_ = nullptr;
    PromptUi* ui_ = nullptr;
    std::unique_ptr<VolumeService> previousVolumes_;
    std::unique_ptr<UiService> previousUi_;
    std::shared_ptr<KivZipFile> zip_;
    fs::path archive_;
};

TEST_F(ZipDiskTest, PromptRepeatedUntilTheRightDiskIsIn) {
    readingFromA(0, 2);
    ui_->answerBox(IDOK);
    ui_->answerBox(IDOK);
    // The first OK leaves the wrong disk in the drive, so the label check fails and the prompt
    // returns. The swap after box 2 brings in the label PKBACK# 002, which matches disk 1 counted
    // from zero.
    ui_->afterBox = [this](int box) {
        if (box == 2)
            volumes_->swapDisk("A:\\", {std::string("PKBACK# 002"), DiskSpace{1457664, 0}, true});
    };
    EXPECT_EQ(raised([&] { zip_->GetNewDisk(1); }), 0);
    const auto boxes = ui_->boxes();
    ASSERT_EQ(boxes.size(), 2u);  // disk 003 after the first OK: asked again; 002 after the second
    for (const UiCall& box : boxes) {
        EXPECT_EQ(box.text, "Please insert disk volume 2 of 3\r\n\nin drive: A:\\");
        EXPECT_EQ(box.caption, "KivZipFile");
        EXPECT_EQ(box.style & MB_TYPEMASK, MB_OKCANCEL);
    }
    ASSERT_TRUE(zip_->state().oZipReader);
    EXPECT_TRUE(zip_->state().oZipReader->IsOpen());
    EXPECT_EQ(zip_->state().cVolumeLabel, "PKBACK# 002");
    EXPECT_EQ(zip_->state().cZipPath, archive_.string());
}

TEST_F(ZipDiskTest, PromptsAndTheirRefusals) {
    struct Case {
        const char* what;
        int32_t current;
        bool unattended;
        int answer;  // 0: no box expected
        int32_t code;
        bool display;
        std::string text;
    };
    // Unattended mode raises 11025 before a prompt is made. A cancel raises 11007 with the display
    // flag off, since the user already knows. A disk number of -1 asks for the last disk, whose
    // number is not known yet.
    const Case cases[] = {
        {"unattended", 1, true, 0, 11025, true, ""},
        {"cancel", 1, false, IDCANCEL, 11007, false,
         "Please insert disk volume 2 of 3\r\n\nin drive: A:\\"},
        {"last disk", -1, false, IDCANCEL, 11007, false,
         "Please insert last disk\r\n\nin drive: A:\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui_->clear();
        readingFromA(0, 2);
        zip_->Unattended(c.unattended);
        if (c.answer) ui_->answerBox(c.answer);
        // Starts as the opposite of the expected flag, so the check below fails if the error never
        // delivers one.
        bool display = !c.display;
        EXPECT_EQ(raised([&] { zip_->GetNewDisk(c.current); }, &display), c.code);
        EXPECT_EQ(display, c.display);
        const auto boxes = ui_->boxes();
        ASSERT_EQ(boxes.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(boxes[0].text, c.text);
            // The prompt for the last disk carries the stop icon; the one for a numbered volume
            // has no icon.
            EXPECT_EQ(boxes[0].style & MB_ICONMASK, c.current < 0 ? MB_ICONSTOP : 0u);
        }
    }
    // A cancelled prompt is reported without a second box.
    zip_->Unattended(false);
    ui_->clear();
    // The false argument turns the display flag off. The error code is still stored, so a caller
    // can find out about the cancel.
    zip_->ShowExceptionError(KivZipFileError(zip_, 11007, Value(false)));
    EXPECT_TRUE(ui_->boxes().empty());
    EXPECT_EQ(zip_->ErrCode(), 11007);
}

TEST_F(ZipDiskTest, PromptWhileWritingCountsTheVolumes) {
    readingFromA(0, 0);
    auto& s = zip_->state();
    // While an archive is being written the number of volumes comes from sizes: 3000000 bytes at
    // 1000000 a volume set nLastDisk to 3, and the prompt shows 3 + 1 = 4. An exact multiple thus
    // still counts one further volume.
    s.ZipBusy = true;
    s.nZipEnd = 3000000;
    ui_->answerBox(IDCANCEL);
    zip_->MaxVolumeSize(1000000);
    EXPECT_EQ(raised([&] { zip_->GetNewDisk(0); }), 11007);
    ASSERT_EQ(ui_->boxes().size(), 1u);
    EXPECT_EQ(ui_->boxes()[0].text, "Please insert disk volume 1 of 4\r\n\nin drive: A:\\");
    EXPECT_EQ(s.nLastDisk, 3);
}

TEST_F(ZipDiskTest, DriveRootChecks) {
    struct Case {
        const char* root;
        int32_t code;
        const char* message;
        const char* label;
    };
    // A root that does not start with a letter gives 11003 and a letter without a drive 11004. The
    // lower-case root finds drive C. The network share passes without a label, and as it follows
    // drive C it also shows that the former label is cleared.
    const Case cases[] = {
        {"1:\\", 11003, "Not a valid drive: 1:\\", ""},
        {"Q:\\", 11004, "Drive Q:\\ is NOT defined", ""},
        {"c:\\", 0, "", "SYSTEM"},
        {"\\\\server\\share\\", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        zip_->state().cDriveRoot = c.root;
        std::string message;
        // The scope lives inside the lambda, so it has ended before the next case starts.
        const int32_t code = [&] {
            RecoverScope scope;
            try {
                EXPECT_TRUE(zip_->IsDiskPresent());
            } catch (const KivZipFileError& e) {
                message = e.description();
                return e.nResident();
            }
            return 0;
        }();
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(zip_->state().cVolumeLabel, c.label);
    }
    zip_->state().cDriveRoot.clear();
    // An empty root is reported by the return value alone; no error is raised.
    EXPECT_FALSE(zip_->IsDiskPresent());
}

TEST(ZipSplitParts, NextPartOnTheLinuxServiceWithoutPrompt) {
    const fs::path dir = test::tempDir();
    struct Case {
        const char* open;
        int32_t disk;
        int32_t last;
        const char* expected;
    };
    // The next name is built from the open one. Digits at the end of the base name are replaced,
    // so disk 1 turns DATA003 into DATA002. Otherwise the extension carries the number, so disk 1
    // gives z02, and the last disk gets zip back. The letter case of the extension is kept, as in
    // SET.Z03.
    const Case cases[] = {
        {"DATA003.ZIP", 1, 2, "DATA002.ZIP"},
        {"set.zip", 1, 2, "set.z02"},
        {"set.z02", 2, 2, "set.zip"},
        {"SET.Z01", 2, 3, "SET.Z03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open);
        // Just the expected part is written. DATA003.ZIP never exists, so the step must work from
        // the path and not from the open volume.
        test::writeFile(dir / c.expected, "part");
        auto zip = KivZipFile::create();
        auto& s = zip->state();
        s.cZipPath = (dir / c.open).string();
        s.cDriveRoot = volumes().driveRoot(s.cZipPath);
        s.nLastDisk = c.last;
        {
            RecoverScope scope;
            EXPECT_NO_THROW(zip->GetNewDisk(c.disk));
        }
        EXPECT_EQ(s.cZipPath, (dir / c.expected).string());
        ASSERT_TRUE(s.oZipReader);
        EXPECT_TRUE(s.oZipReader->IsOpen());
        // Part files lie side by side in one folder, so changing volume needs no prompt.
        EXPECT_TRUE(test::ui().boxes().empty());
    }
    // A part that is not there ends the reading.
    auto zip = KivZipFile::create();
    zip->state().cZipPath = (dir / "DATA009.ZIP").string();
    zip->state().cDriveRoot = volumes().driveRoot(zip->state().cZipPath);
    // Disk 4 is not the last one here, so the name looked for is DATA005.ZIP, which does not
    // exist.
    zip->state().nLastDisk = 8;
    RecoverScope scope;
    int32_t code = 0;
    try {
        zip->GetNewDisk(4);
    } catch (const KivZipFileError& e) {
        code = e.nResident();
    }
    EXPECT_EQ(code, 11001);
}

}  // namespace
}  // namespace zorv
