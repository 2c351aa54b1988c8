// The backend callback, the owner protocol and the zip control's forwarding.

#include "lib/zip/kiv_zcallback.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "lib/zip/kiv_callback_record.h"
#include "lib/zip/kiv_zip_file_ctrl.h"
#include "lib/zip/kiv_zip_owner.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

// Builds the raw bytes of one callback record: 28 bytes of header, the text, its terminating zero
// and three spare bytes. Everything starts as 0xEE filler, so a reader that ran past the
// terminator or took an unwritten header field would see junk instead of convenient zeros.
std::vector<uint8_t> record(uint32_t handle, uint32_t action, int32_t code, uint32_t size,
                            const std::string& text) {
    std::vector<uint8_t> r(28 + text.size() + 1 + 3, 0xEE);
    // Stores a 32-bit value with its lowest byte first, whatever the byte order of the host: 1234
    // is 0x04D2 and becomes D2 04 00 00.
    const auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) r[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0, 0);
    put(KivCallbackRecord::WindowHandle, handle);
    put(KivCallbackRecord::ActionCode, action);
    // A negative code travels as its two's complement, so -3 becomes 0xFFFFFFFD; the case with -3
    // below expects the sign to come back.
    put(KivCallbackRecord::ErrorCode, static_cast<uint32_t>(code));
    put(KivCallbackRecord::SizeOrCount, size);
    std::copy(text.begin(), text.end(), r.begin() + KivCallbackRecord::Text);
    r[KivCallbackRecord::Text + text.size()] = 0;
    return r;
}

// Turns each owner call into one line of text that can be compared whole. The brackets around the
// text make an empty string and kept line ends visible.
struct Recorder : Window, KivZipProgressOwner, KivZipMessageOwner {
    QWidget* widget() const override { return nullptr; }
    Value OnKivZipProgress(const Symbol& event, const std::string& text, uint32_t value) override {
        calls.push_back("progress " + event.name() + " [" + text + "] " + std::to_string(value));
        return answer;
    }
    Value OnKivZipMessage(int32_t code, const std::string& text) override {
        calls.push_back("message " + std::to_string(code) + " [" + text + "]");
        return answer;
    }
    std::vector<std::string> calls;
    // Returned from both methods; with the default of false the callback gives 0.
    Value answer = Value(false);
};

// An owner with none of the methods.
struct Silent : Window {
    QWidget* widget() const override { return nullptr; }
};

TEST(ZipCallback, RecordsBecomeOwnerCalls) {
    auto owner = std::make_shared<Recorder>();
    const uint32_t handle = kivOwnerHandle(owner);
    ASSERT_NE(handle, 0u);
    // Asking again for the same owner must give the same handle, not a second registration.
    EXPECT_EQ(kivOwnerHandle(owner), handle);
    struct Case {
        uint32_t action;
        int32_t code;
        uint32_t size;
        std::string text;
        const char* call;  // nullptr: none
    };
    // Action 1 turns slashes into backslashes and drops trailing blanks but keeps line ends.
    // Action 4 leaves slashes alone and loses one line end. Actions 2, 3, 5 and 6 pass an empty
    // text even when the record holds one, and action 3 also passes 0 in place of the 77 sent.
    // Actions 0 and 7 reach no owner method.
    const Case cases[] = {
        {1, 0, 1234, "dir/sub/file.txt   ", "progress NEW [dir\\sub\\file.txt] 1234"},
        {1, 0, 5, "name\r\n", "progress NEW [name\r\n] 5"},
        {2, 0, 4096, "ignored", "progress UPDATE [] 4096"},
        {3, 0, 77, "ignored", "progress END [] 0"},
        {4, -3, 0, "/tmp/a/b.zip failed\r\n", "message -3 [/tmp/a/b.zip failed]"},
        {4, 7, 0, "two\r\n\r\n", "message 7 [two\r\n]"},
        {4, 0, 0, "", "message 0 []"},
        {5, 0, 12, "", "progress TOTALFILES [] 12"},
        {6, 0, 99999, "", "progress TOTALSIZE [] 99999"},
        {7, 0, 1, "x", nullptr},
        {0, 0, 1, "x", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        owner->calls.clear();
        EXPECT_EQ(KivZCallback(record(handle, c.action, c.code, c.size, c.text)), 0u);
        if (c.call) {
            EXPECT_EQ(owner->calls, std::vector<std::string>{c.call});
        } else {
            EXPECT_TRUE(owner->calls.empty());
        }
    }
}

TEST(ZipCallback, AnswersAndMissingOwners) {
    auto owner = std::make_shared<Recorder>();
    const uint32_t handle = kivOwnerHandle(owner);
    // A logical true is the one answer here that becomes 1. The number 1, an empty value and an
    // object all count as 0, so the result is not a test for "something non-zero".
    const std::pair<Value, uint32_t> answers[] = {
        {Value(true), 1}, {Value(false), 0}, {Value(), 0}, {Value(1), 0}, {Value(owner), 0}};
    for (const auto& [answer, expected] : answers) {
        owner->answer = answer;
        EXPECT_EQ(KivZCallback(record(handle, 2, 0, 1, "")), expected);
        EXPECT_EQ(KivZCallback(record(handle, 4, 1, 0, "m")), expected);
    }
    // The last answer tried was the owner itself, a reference cycle that would keep the recorder
    // alive after the test.
    owner->answer = Value();  // the owner held itself
    owner->calls.clear();
    EXPECT_EQ(KivZCallback(record(0, 1, 0, 1, "x")), 0u);
    EXPECT_TRUE(owner->calls.empty());

    auto silent = std::make_shared<Silent>();
    EXPECT_EQ(KivZCallback(record(kivOwnerHandle(silent), 1, 0, 1, "x")), 0u);
    // The temporary owner dies at the end of this statement, so its handle outlives it. The lookup
    // must then give null, which shows that taking a handle does not keep an owner alive.
    const uint32_t gone = kivOwnerHandle(std::make_shared<Recorder>());
    EXPECT_EQ(kivOwnerFromHandle(gone), nullptr);
    EXPECT_EQ(KivZCallback(record(gone, 1, 0, 1, "x")), 0u);
    // Three bytes cannot hold even the header, so the callback has to answer 0 without reading the
    // fields.
    EXPECT_EQ(KivZCallback(std::vector<uint8_t>{1, 2, 3}), 0u);
}

TEST(ZipCallback, StripJunk) {
    // At most two line-end characters come off the end: "a\n\n\n" keeps one of its three, and a
    // blank in front of a carriage return stays.
    const std::pair<std::string, std::string> cases[] = {
        {"text\r\n", "text"}, {"text\r\n\r\n", "text\r\n"}, {"", ""},
        {"\n", ""},           {"a\n\n\n", "a\n"},           {"a \r", "a "},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(KivStripJunkFromString(in), out);
}

// A window that holds a zip control.
class ZipWindow : public QWidget,
                  public KivZipCtrlProgressOwner,
                  public KivZipCtrlMessageOwner,
                  public KivZipCtrlDirUpdateOwner {
public:
    Value OnKivZipProgress(KivZipFileCtrl& control, const Symbol& event, const std::string& text,
                           uint32_t value) override {
        // The control's object name leads the line, so the test can tell that the control passed
        // itself along.
        calls.push_back(name(control) + " progress " + event.name() + " " + text + " " +
                        std::to_string(value));
        return answer;
    }
    Value OnKivZipMessage(KivZipFileCtrl& control, int32_t code, const std::string& text) override {
        calls.push_back(name(control) + " message " + std::to_string(code) + " " + text);
        return answer;
    }
    Value OnKivZipDirUpdate(KivZipFileCtrl& control) override {
        calls.push_back(name(control) + " dir");
        // A value the control does not hand on: the test below gets the control's own handle back
        // from OnKivZipDirUpdate, not 7.
        return Value(7);
    }
    std::string name(KivZipFileCtrl& control) const { return control.objectName().toStdString(); }
    std::vector<std::string> calls;
    Value answer = Value(false);
};

TEST(ZipFileCtrl, ForwardsWithItselfAsFirstArgument) {
    ZipWindow window;
    auto* control = new KivZipFileCtrl(&window);  // owned by the window
    control->setObjectName("zipctrl");
    EXPECT_TRUE(control->isHidden());
    ASSERT_TRUE(control->ZipFile());
    EXPECT_EQ(control->ZipFile()->Owner(), control->handle());
    EXPECT_EQ(window.calls, std::vector<std::string>{
                                " dir"});  // the listing at creation, before the name was set

    window.calls.clear();
    window.answer = Value(true);
    // The archive's owner is the control, not the window, so a record for this handle passes
    // through the control before the window sees it.
    const uint32_t handle = kivOwnerHandle(control->ZipFile()->Owner());
    EXPECT_EQ(KivZCallback(record(handle, 1, 0, 42, "a/b.txt")), 1u);
    EXPECT_EQ(KivZCallback(record(handle, 4, 9, 0, "bad\r\n")), 1u);
    window.answer = Value();
    EXPECT_EQ(KivZCallback(record(handle, 3, 0, 0, "")), 0u);
    // Attended, ShowZipMessage would put up a box. Unattended, the text still reaches the window,
    // with code 0 rather than 11002.
    control->ZipFile()->Unattended(true);
    control->ZipFile()->ShowZipMessage(11002);
    const Value dir = control->OnKivZipDirUpdate();
    EXPECT_EQ(dir.asObject(), control->handle());
    EXPECT_EQ(window.calls, (std::vector<std::string>{
                                "zipctrl progress NEW a\\b.txt 42", "zipctrl message 9 bad",
                                "zipctrl progress END  0",
                                "zipctrl message 0 Zip file could not be opened", "zipctrl dir"}));
}

TEST(ZipFileCtrl, WithoutAWindowThatListens) {
    // A plain widget has none of the owner interfaces, so the control answers by itself: false for
    // progress and messages, its own handle for the directory update. A control without a parent
    // gives false too.
    QWidget plain;
    auto* control = new KivZipFileCtrl(&plain);
    EXPECT_EQ(control->OnKivZipProgress(Symbol("NEW"), "x", 1), Value(false));
    EXPECT_EQ(control->OnKivZipMessage(0, "x"), Value(false));
    EXPECT_EQ(control->OnKivZipDirUpdate().asObject(), control->handle());
    KivZipFileCtrl alone;
    EXPECT_EQ(alone.OnKivZipProgress(Symbol("END"), "", 0), Value(false));
}

}  // namespace
}  // namespace zorv
