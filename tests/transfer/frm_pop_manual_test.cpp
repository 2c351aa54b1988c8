// The POP3 window offscreen, through its controls and the recording UI
// service, against a real POP3 server.

#include "lib/transfer/frm_pop_manual.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "lib/general/message.h"
#include "lib/transfer/internet_connection.h"
#include "mail_test_support.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/list_view.h"
#include "platform/gui/template_library.h"
#include "platform/gui/window_styles.h"
#include "platform/runtime/clock.h"
#include "pop_script_server.h"
#include "pop_test_server.h"

namespace zorv {
namespace {

using test::fakeState;
using test::PopTestServer;

// A mail of exactly `bytes` bytes (CR LF line ends).
std::string mailOf(const std::string& from, const std::string& subject, const std::string& date,
                   size_t bytes, const std::string& body = {}) {
    // The blank line after Date ends the headers, so `body` and the filler both belong to the mail
    // text.
    std::string m = "From: " + from + "\r\nTo: bus@example.org\r\nSubject: " + subject +
                    "\r\nDate: " + date + "\r\n\r\n" + body;
    // A pass adds up to 70 filler characters plus CR LF. With 100 bytes still to go, the first
    // pass adds 72 and the second 26 + 2. The condition also keeps the unsigned subtraction below
    // from wrapping. A mail that is long enough already gets no filler, so a size of 0 leaves the
    // body as it was given.
    while (m.size() + 2 < bytes) {
        const size_t line = std::min<size_t>(70, bytes - m.size() - 2);
        m += std::string(line, 'x') + "\r\n";
    }
    return m;
}

TEST(PopTemplate, EveryRowOfTheForm) {
    const DialogTemplate* t = TemplateLibrary::find("FRMPOPMANUAL");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->cx, 518);
    EXPECT_EQ(t->cy, 194);
    EXPECT_EQ(t->font.name, "MS Shell Dlg");
    EXPECT_EQ(t->font.pointSize, 8);
    EXPECT_TRUE(t->isChild());
    using K = ControlKind;
    struct Row {
        int id;
        ControlKind kind;
        const char* text;
        int x, y, cx, cy;
    };
    const Row rows[] = {{100, K::ListView, "", 6, 6, 447, 166},
                        {101, K::PushButton, "Verbind", 460, 6, 53, 12},
                        {102, K::PushButton, "Vernieuwen", 460, 24, 53, 12},
                        {103, K::PushButton, "Doorsturen", 460, 43, 53, 12},
                        {104, K::PushButton, "Terugsturen", 460, 61, 53, 12},
                        {105, K::PushButton, "Verwijder", 460, 80, 53, 12},
                        {106, K::PushButton, "Verwijder alles", 460, 98, 53, 12},
                        {107, K::PushButton, "Export mail", 460, 116, 53, 13},
                        {108, K::ComboBox, "", 460, 135, 53, 72},
                        {109, K::PushButton, "TestVersie", 340, 178, 53, 12},
                        {110, K::PushButton, "MailHeaderInfo", 400, 178, 53, 12},
                        {111, K::PushButton, "Einde", 460, 178, 54, 13},
                        {112, K::FixedText, "", 6, 178, 300, 12}};
    // Checked first because the loop looks up the ids in `rows` and would not notice an extra
    // control in the template.
    ASSERT_EQ(t->controls.size(), std::size(rows));
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        const ControlTemplate* c = t->control(r.id);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->kind, r.kind);
        EXPECT_EQ(c->text, r.text);
        EXPECT_EQ(c->x, r.x);
        EXPECT_EQ(c->y, r.y);
        EXPECT_EQ(c->cx, r.cx);
        EXPECT_EQ(c->cy, r.cy);
    }
    EXPECT_EQ(t->control(107)->tip, "Mial exporteren naar een TXT bestand");
    EXPECT_EQ(t->control(108)->tip, "Selekteer hier de wijze van sorteren");
    EXPECT_EQ(t->control(108)->style & CBS_TYPEMASK, CBS_DROPDOWNLIST);
    EXPECT_TRUE(t->control(100)->style & LVS_REPORT);
}

// Runs a probe at every event pump.
class ProbeUi : public RecordingUi {
public:
    std::function<void()> probe;
    // The base pump runs first, then the probe. The window pumps in the middle of its work, so a
    // probe can look at half-done states there, or act on the window as a user would.
    void pumpEvents() override {
        RecordingUi::pumpEvents();
        if (probe) probe();
    }
};

// Gives a test its own POP3 server, recording UI service and settings, and holds the window under
// test. Answers for message boxes, input lines and folder dialogs are queued on ui_ before the
// call that shows them, because that call does not return until it has its answer.
class PopWindow : public ::testing::Test {
protected:
    // The raw pointer is kept before the service is moved into setUi, which takes the ownership;
    // ui_ is valid as long as that service stays installed. The UI goes in first, so TearDown has
    // a previous service to put back even when the test is skipped for lack of a server.
    void SetUp() override {
        auto probeUi = std::make_unique<ProbeUi>();
        ui_ = probeUi.get();
        ui_->setFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
        previousUi_ = setUi(std::move(probeUi));
        server_ = std::make_unique<PopTestServer>();
        if (!server_->running())
            GTEST_SKIP() << "SKIPPED: no POP3 test server: " << server_->problem();
        // Written after the server has started, because the path of its CA file is part of the
        // settings.
        test::writeSettings("[Mail]\nPopCaFile=" + server_->caFile() +
                            "\nMapiProvider=" + FAKE_MAPI_FULL + "\n");
        // A fixed answer makes the tests independent of the network of the machine they run on.
        // Some tests replace it with a check that says no, or that acts on the window.
        setInternetConnectedForTests([] { return true; });
    }
    // Runs after a skip in SetUp as well, when there is no window yet. The window is closed and
    // deleted first, while the server and the UI service it uses still exist; after that the hooks
    // outside the fixture go back to their defaults.
    void TearDown() override {
        if (window_) {
            // A probe captures locals of the test body by reference, and those are gone by now. It
            // must be taken off before pbEinde, which could pump events.
            ui_->probe = nullptr;
            window_->pbEinde();
            // No event loop runs here, so the pending deletion of the window is carried out by
            // hand.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        setInternetConnectedForTests({});
        setSteadyClock({}, {});
        TestVersie(false);
        server_.reset();
        setUi(std::move(previousUi_));
    }
    // An empty password stands for the server's own, so a test passes one just to make the logon
    // fail.
    PopAccount account(std::string description = "Bus", std::string password = {}) const {
        return {std::move(description), server_->host(), server_->user(),
                password.empty() ? server_->password() : password};
    }
    // PopManual connects and fetches before it returns. The result can be checked at once, but
    // window_ is still null while the first fetch runs, so a probe or connection check cannot
    // reach the window through it.
    void open() { window_ = PopManual({account()}, ""); }
    // Three mails: "Zeta" 2,000 bytes from Piet, "Alfa" 3,000 from anna, "Midden" 10,000 from Bert.
    std::vector<std::string> deliverThree() {
        return {server_->deliver(mailOf("Piet <piet@example.org>", "Zeta",
                                        "Tue, 03 Mar 2026 10:00:00 +0000", 2000)),
                server_->deliver(
                    mailOf("anna@example.org", "Alfa", "Mon, 02 Mar 2026 09:00:00 +0000", 3000)),
                server_->deliver(mailOf("Bert <bert@example.org>", "Midden",
                                        "Wed, 04 Mar 2026 08:00:00 +0000", 10000))};
    }
    // The server's mail numbers in the order of the rows. Comparing these checks the sorting
    // without looking at the displayed texts.
    std::vector<int> numbers() const {
        std::vector<int> out;
        for (const auto& r : window_->rows()) out.push_back(r.number);
        return out;
    }
    ListView& list() { return *window_->control<ListView>(100); }
    // Takes the server's mail number, not the row. Rows are counted from 0 and list items from 1,
    // hence the + 1: sorted by date, mail 1 is in rows()[1] and becomes item 2. A number that is
    // not listed leaves the selection as it was.
    void select(int number) {
        const auto& rows = window_->rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].number == number) list().SelectItem(static_cast<int>(i) + 1);
    }
    // The value is the index from 0: 0 server order, 1 date, 2 sender, 3 subject, 4 size.
    // CurrentItemNo counts from 1, so it gives 2 for the date. The select event is dispatched by
    // hand after the index is set.
    void sortBy(int value) {
        auto* box = window_->control<ComboBox>(108);
        box->setCurrentIndex(value);
        window_->dispatchSelect(*box);
    }
    std::string lastBox() const { return ui_->boxes().empty() ? "" : ui_->boxes().back().text; }

    // Not owned: points to the service that setUi holds from SetUp until TearDown.
    ProbeUi* ui_ = nullptr;
    std::unique_ptr<UiService> previousUi_;
    std::unique_ptr<PopTestServer> server_;
    // Becomes null by itself when the window is deleted, which lets TearDown and the tests see
    // whether it is still there.
    QPointer<frmPopManual> window_;
};

TEST_F(PopWindow, ListsMailsWithSizesAndDisconnects) {
    deliverThree();
    open();
    ASSERT_EQ(window_->activeAccount(), 1) << server_->log();
    EXPECT_TRUE(ui_->boxes().empty());
    EXPECT_EQ(window_->Caption(), "POP verbinding met Bus");
    // The total is cut off, not rounded: 2,000 + 3,000 + 10,000 is 15,000 bytes, and 15,000 / 1024
    // = 14.6 gives 14 Kb. The sizes in the rows are rounded to one decimal instead, so 2,000
    // bytes, or 1.95, shows as 2.0 Kb.
    EXPECT_EQ(window_->statusLine(), "Verbonden met " + server_->host() + " (3 x mail, 14 Kb)");
    EXPECT_EQ(window_->control(101)->TextValue(), "Sluiten");
    // These two buttons stay hidden because test mode is off; HeaderTraceInTestMode sees 110
    // appear when it is on.
    EXPECT_FALSE(window_->control(109)->widget()->isVisibleTo(window_));
    EXPECT_FALSE(window_->control(110)->widget()->isVisibleTo(window_));
    for (int id : {102, 103, 104, 105, 106, 107, 108})
        EXPECT_TRUE(window_->control(id)->widget()->isEnabled()) << id;
    // Sorted by date at start.
    EXPECT_EQ(window_->control<ComboBox>(108)->CurrentItemNo(), 2);
    // Mail 2 is from 2 March, mail 1 from 3 March and mail 3 from 4 March, so the order by date
    // differs from the order of delivery.
    EXPECT_EQ(numbers(), (std::vector<int>{2, 1, 3}));
    const long long sizes[] = {3000, 2000, 10000};
    const char* shown[] = {"2.9 Kb", "2.0 Kb", "9.8 Kb"};
    for (int row = 1; row <= 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(window_->rows()[row - 1].state, 'G');
        EXPECT_EQ(window_->rows()[row - 1].mail.Size, sizes[row - 1]);
        const ListViewItem item = list().GetItem(row);
        ASSERT_EQ(item.texts.size(), 5u);
        EXPECT_EQ(item.texts[4], shown[row - 1]);
        EXPECT_EQ(item.texts[0], "");
    }
    const ListViewItem first = list().GetItem(1);
    // This sender has no display name, so the address is shown; the next mail has one and shows
    // just "Piet".
    EXPECT_EQ(first.texts[1], "anna@example.org");
    EXPECT_EQ(first.texts[2], "Alfa");
    EXPECT_EQ(first.texts[3], DToC(Date::fromYmd(2026, 3, 2)) + " 09:00:00");
    EXPECT_EQ(list().GetItem(2).texts[1], "Piet");
    // Columns count from 1 here, while `texts` counts from 0: column 5 is texts[4], the size, and
    // column 2 is texts[1], the sender.
    EXPECT_TRUE(list().IsRightAligned(5));
    EXPECT_FALSE(list().IsRightAligned(2));

    // The same button connects and disconnects. The window is connected, so this press ends the
    // session, empties the list and disables the buttons that need a mailbox.
    window_->pbConnect();
    EXPECT_EQ(window_->activeAccount(), 0);
    EXPECT_EQ(window_->Caption(), "Ophalen aanwezige EMails met POP");
    EXPECT_EQ(window_->statusLine(), "Niet verbonden");
    EXPECT_EQ(window_->control(101)->TextValue(), "Verbinden");
    EXPECT_EQ(list().ItemCount(), 0);
    EXPECT_FALSE(window_->control(102)->widget()->isEnabled());
}

TEST_F(PopWindow, EmptyMailboxWrongPasswordAndNoInternet) {
    open();
    ASSERT_EQ(window_->activeAccount(), 1);
    // With no mails the line leaves out the size altogether, rather than showing 0 Kb.
    EXPECT_EQ(window_->statusLine(), "Verbonden met " + server_->host() + " (0 x mail)");
    EXPECT_EQ(list().ItemCount(), 0);
    // Closed by hand because window_ is about to point to another window, and TearDown closes just
    // the one it points to then.
    window_->pbEinde();

    // Test mode must be on before the logon fails, since the reason for the failure is checked in
    // a trace. The answer is queued now because the warning appears inside PopManual.
    TestVersie(true);
    ui_->answerBox(IDOK);
    window_ = PopManual({account("Fout", "Verkeerd-Wachtwoord-7")}, "");
    EXPECT_EQ(window_->activeAccount(), 0);
    ASSERT_EQ(ui_->boxes().size(), 1u);
    EXPECT_EQ(lastBox(), "Het maken van de verbinding met de server als gebruiker " +
                             server_->user() + " is mislukt.");
    EXPECT_EQ(ui_->boxes().back().caption, "Zorv waarschuwing");
    ASSERT_FALSE(ui_->traces().empty());
    EXPECT_NE(
        ui_->traces().front().text.find("POP3 verbinding met " + server_->host() + " mislukt: "),
        std::string::npos);
    EXPECT_EQ(window_->statusLine(), "Niet verbonden");
    // The test button names host and user, never the password.
    window_->pbTestVersie();
    window_->pbEinde();
    window_ = PopManual({account()}, "");
    window_->pbTestVersie();
    EXPECT_NE(
        ui_->traces().back().text.find("UserName:\t" + server_->user() + "\r\n\r\nCurDir:\t\t"),
        std::string::npos);
    // Goes through the recorded UI calls of both logons, boxes and traces alike, so a password
    // that leaks into another message than the expected one is caught too.
    for (const auto& c : ui_->calls()) {
        EXPECT_EQ(c.text.find(server_->password()), std::string::npos) << c.text;
        EXPECT_EQ(c.text.find("Verkeerd-Wachtwoord-7"), std::string::npos) << c.text;
    }
    window_->pbEinde();

    setInternetConnectedForTests([] { return false; });
    ui_->answerBox(IDOK);
    window_ = PopManual({account()}, "");
    EXPECT_EQ(window_->activeAccount(), 0);
    EXPECT_EQ(lastBox(),
              "Er is geen Internet verbinding beschikbaar hierdoor is verbinding met server niet "
              "gemaakt.");
}

TEST_F(PopWindow, SortKeysWithTiesInServerOrderWithoutANewFetch) {
    deliverThree();
    // Ties with mail 1 on subject ("ZETA" in upper case) and on sender name.
    server_->deliver(
        mailOf("piet <ander@example.org>", "zeta", "Tue, 03 Mar 2026 10:00:00 +0000", 2000));
    open();
    ASSERT_EQ(window_->activeAccount(), 1);
    // Fetching pumps events, so an unchanged count after the five sorts shows that the window
    // sorted the mails it already had.
    const int pumpsAfterFetch = ui_->pumps();
    struct Case {
        int sort;
        std::vector<int> order;
    };
    const Case cases[] = {
        {0, {1, 2, 3, 4}},  // Server
        {1, {2, 1, 4, 3}},  // Datum: equal dates in server order
        {2, {2, 3, 1, 4}},  // Van: "ANNA@EXAMPLE.ORG", "BERT", "PIET", "PIET"
        {3, {2, 3, 1, 4}},  // Onderwerp: ALFA, MIDDEN, ZETA, ZETA
        {4, {1, 4, 2, 3}},  // Grootte: 2,000 twice, 3,000, 10,000
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sort);
        sortBy(c.sort);
        EXPECT_EQ(numbers(), c.order);
        // The value of a list item carries the server's mail number. It has to move along with the
        // row, or an action on a sorted list would reach another mail.
        for (size_t i = 0; i < c.order.size(); ++i)
            EXPECT_EQ(list().GetItem(static_cast<int>(i) + 1).value.asInteger(), c.order[i]);
    }
    EXPECT_EQ(ui_->pumps(), pumpsAfterFetch) << "a new sort fetches nothing";
    // 2,000 + 3,000 + 10,000 + 2,000 is 17,000 bytes, or 16.6 Kb, cut off to 16.
    EXPECT_EQ(window_->statusLine(), "Verbonden met " + server_->host() + " (4 x mail, 16 Kb)");
}

// The close comes at a named point of the work: while connecting (from the
// connection check), or at the event pump after the first or second mail.
TEST_F(PopWindow, ACloseDuringTheFetchStopsOnlyThatFetch) {
    enum class Phase { Connecting, AfterMail1, AfterMail2 };
    struct Case {
        Phase phase;
        std::vector<int> fetched;
    };
    // A close while connecting leaves the same single mail as a close after mail 1: the request
    // takes effect after a mail has been fetched, not before the first one.
    const Case cases[] = {
        {Phase::Connecting, {1}}, {Phase::AfterMail1, {1}}, {Phase::AfterMail2, {1, 2}}};
    deliverThree();
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.phase));
        bool asked = false;
        bool refused = false;
        // Starts as true and is ANDed at the busy pumps, so one control found enabled at one of
        // them turns it false for good.
        bool disabled = true;
        // The answer is queued before close() because the refusal shows its box inside that call.
        // `asked` keeps the probe from closing a second time at a later pump.
        const auto closeNow = [&] {
            asked = true;
            ui_->answerBox(IDOK);
            refused = !window_->close();
        };
        // The connection check serves as a hook here: the window calls it while it is connecting,
        // and busy() tells that call from one made when the window is idle.
        setInternetConnectedForTests([&] {
            if (c.phase == Phase::Connecting && window_ && window_->busy()) closeNow();
            return true;
        });
        ui_->probe = [&] {
            if (!window_ || !window_->busy()) return;
            for (int id : {101, 102, 103, 104, 105, 106, 107, 108, 111})
                disabled = disabled && !window_->control(id)->widget()->isEnabled();
            // Rows are listed as they arrive; the pump follows each mail.
            const size_t after = c.phase == Phase::AfterMail1 ? 1 : 2;
            // The number of rows and the status line must both match, which ties the close to the
            // pump that reports mail 1 or 2 and not to another pump with the same number of rows.
            if (!asked && c.phase != Phase::Connecting && window_->rows().size() == after &&
                window_->statusLine().rfind("Mail " + std::to_string(after) + " van 3", 0) == 0)
                closeNow();
        };
        // Built by hand rather than through PopManual, which returns only after the fetch. Both
        // lambdas need window_ to be set while PopConnect is still running.
        window_ = new frmPopManual({}, PopAccounts{account()});
        // Makes the close() at the end of the pass delete the window, so that the QPointer can be
        // checked for null.
        window_->setAttribute(Qt::WA_DeleteOnClose);
        window_->show();
        window_->PopConnect(1);
        // Both hooks refer to locals of this pass, so they are taken off before the second fetch
        // and before those locals go.
        ui_->probe = nullptr;
        setInternetConnectedForTests([] { return true; });
        ASSERT_EQ(window_->activeAccount(), 1);
        EXPECT_TRUE(asked);
        EXPECT_TRUE(refused);
        EXPECT_TRUE(disabled);
        EXPECT_EQ(lastBox(),
                  "ZORV is nog bezig met de POP server. Het venster wordt nog niet afgesloten.");
        EXPECT_TRUE(window_->lOpEindeGeklikt);
        // In order of date mail 2 comes before mail 1. Sorting by number leaves just the question
        // of which mails came in.
        std::vector<int> fetched = numbers();  // listed by date
        std::sort(fetched.begin(), fetched.end());
        EXPECT_EQ(fetched, c.fetched);
        EXPECT_EQ(window_->statusLine(), "Venster kan nu afgesloten worden.");
        // The next fetch is whole again; the flag keeps its record.
        window_->ZetInhoud();
        EXPECT_EQ(window_->rows().size(), 3u);
        EXPECT_EQ(window_->statusLine(), "Verbonden met " + server_->host() + " (3 x mail, 14 Kb)");
        EXPECT_TRUE(window_->lOpEindeGeklikt);
        EXPECT_TRUE(window_->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(window_);
    }
}

TEST_F(PopWindow, AMailThatCouldNotBeFetchedIsListedAndFetchedAgain) {
    const auto names = deliverThree();
    open();
    ASSERT_EQ(window_->rows().size(), 3u);
    // Mail 2 unreadable for the server: its next fetch fails.
    std::filesystem::path file;
    // Looks for the file of mail 2 in the mail folder next to the CA file. The name is matched by
    // its start, so whatever the server adds behind it does not matter.
    for (const auto& e : std::filesystem::recursive_directory_iterator(
             std::filesystem::path(server_->caFile()).parent_path() / "mail"))
        if (e.path().filename().string().rfind(names[1], 0) == 0) file = e.path();
    ASSERT_FALSE(file.empty());
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    ::chmod(file.c_str(), 0);
    // The first press ends the session and the second starts a new one, which fetches the mails
    // again and now runs into the unreadable file.
    window_->pbConnect();
    window_->pbConnect();
    ASSERT_EQ(window_->activeAccount(), 1);
    // In server order mail 2 is in the second row, which is rows()[1] and list item 2.
    sortBy(0);
    ASSERT_EQ(window_->rows().size(), 3u);
    // A failed mail keeps its row, with state '_' and an empty mail, so the rows still cover all
    // three numbers on the server.
    EXPECT_EQ(window_->rows()[1].state, '_');
    EXPECT_TRUE(window_->rows()[1].mail.IsEmpty());
    EXPECT_EQ(list().GetItem(2).texts[1], "MAIL 2 NIET AANWEZIG");
    EXPECT_EQ(list().GetItem(2).texts[2], "");
    // The failed mail counts in the number but not in the size: 2,000 + 10,000 is 12,000 bytes, or
    // 11.7 Kb, cut off to 11.
    EXPECT_EQ(window_->statusLine(), "Verbonden met " + server_->host() + " (3 x mail, 11 Kb)");

    // Still unreadable: the double-click says so.
    select(2);
    // Two boxes follow each other: first that the new fetch failed, then that no well-filled mail
    // is selected.
    ui_->answerBox(IDOK);
    ui_->answerBox(IDOK);
    window_->ListViewMouseButtonDoubleClick(ControlEvent(*window_->control(100)));
    // Counted from the end, because earlier steps may have shown boxes as well.
    ASSERT_GE(ui_->boxes().size(), 2u);
    EXPECT_EQ(ui_->boxes()[ui_->boxes().size() - 2].text, "Mail niet (geheel) op kunnen halen.");
    EXPECT_EQ(lastBox(), "Selekteer een goed gevulde mail om deze op te kunnen halen.");
}

// A mail that failed is fetched whole when it is selected.
TEST_F(PopWindow, ASelectedMailIsFetchedAgain) {
    test::writeSettings("[Mail]\nPopAllowPlain=1\n");
    const std::string two =
        mailOf("twee@example.org", "Twee", "Mon, 02 Mar 2026 09:00:00 +0000", 400);
    // RETR 2 is scripted twice: the first reply refuses the mail during the listing, the second
    // delivers it when it is asked for again. The 800 in the STAT replies is two mails of 400
    // bytes.
    test::PopScriptServer script(
        "+OK ready\r\n",
        test::PopScriptServer::afterLogon({
            {"STAT", "+OK 2 800\r\n"},
            {"STAT", "+OK 2 800\r\n"},
            {"UIDL", "+OK\r\n1 uid-a\r\n2 uid-b\r\n.\r\n"},
            {"RETR 1",
             "+OK\r\n" + mailOf("een@example.org", "Een", "Mon, 02 Mar 2026 08:00:00 +0000", 400) +
                 ".\r\n"},
            {"RETR 2", "-ERR mail 2 is locked\r\n"},
            {"RETR 2", "+OK\r\n" + two + ".\r\n"},
            {"QUIT", "+OK bye\r\n"},
        }));
    // The late fetch is reported in a trace, so test mode is switched on before the window opens.
    TestVersie(true);
    window_ = PopManual({{"Script", script.host(), "u", "p"}}, "");
    ASSERT_EQ(window_->activeAccount(), 1);
    sortBy(0);
    EXPECT_EQ(list().GetItem(2).texts[1], "MAIL 2 NIET AANWEZIG");
    select(2);
    // The selected row is not in state 'G', so this call fetches the mail again, returns it and
    // updates the row too.
    const CEmail mail = window_->GetCurrentEMail();
    EXPECT_EQ(mail.Subject, "Twee");
    // The size is that of the mail itself; the line with the dot that ends the reply is not
    // counted.
    EXPECT_EQ(mail.Size, static_cast<long long>(two.size()));
    EXPECT_EQ(window_->rows()[1].state, 'G');
    bool told = false;
    for (const auto& t : ui_->traces())
        told = told || t.text.find("Mail is nu pas geheel opgehaald.") == 0;
    EXPECT_TRUE(told);
    EXPECT_TRUE(ui_->boxes().empty());
    // Sends the QUIT that closes the script, so mismatches() covers the whole session. It must
    // also come before the end of the test, because `script` is a local and is gone when TearDown
    // runs.
    window_->pbEinde();
    EXPECT_TRUE(script.mismatches().empty());
}

TEST_F(PopWindow, DoubleClickShortLongAndHtmlAsText) {
    // With size 0 no filler is added, which keeps this mail short enough for a message box. The
    // second mail, of 3,000 bytes, is too long for that and goes to a progress call.
    server_->deliver(mailOf("a@example.org", "Kort", "Mon, 02 Mar 2026 09:00:00 +0000", 0,
                            "<html><b>vet</b> &amp; meer</html>\r\n"));
    server_->deliver(mailOf("b@example.org", "Lang", "Tue, 03 Mar 2026 09:00:00 +0000", 3000));
    open();
    ASSERT_EQ(window_->rows().size(), 2u);
    select(1);
    ui_->answerBox(IDOK);
    window_->ListViewMouseButtonDoubleClick(ControlEvent(*window_->control(100)));
    ASSERT_EQ(ui_->boxes().size(), 1u);
    EXPECT_EQ(ui_->boxes()[0].caption, "Zorv melding");
    EXPECT_EQ(ui_->boxes()[0].text.rfind("MAILINHOUD:\r\n\r\n", 0), 0u);
    // The HTML is shown as its source: neither the tags nor the &amp; entity are converted.
    EXPECT_NE(ui_->boxes()[0].text.find("<html><b>vet</b> &amp; meer</html>"), std::string::npos);

    select(2);
    window_->ListViewMouseButtonDoubleClick(ControlEvent(*window_->control(100)));
    const auto progress = ui_->callsOf(UiCall::Kind::Progress);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].caption, "Mailinhoud 2");
    EXPECT_GT(progress[0].text.size(), 1250u);
    // Still the one box of the short mail, so the long mail was not shown in a box as well.
    EXPECT_EQ(ui_->boxes().size(), 1u);
}

TEST_F(PopWindow, DeleteTheSelectedMailSortedBySubject) {
    const auto names = deliverThree();
    open();
    // By subject the order is Alfa, Midden, Zeta, so row 2 holds server mail 3. Using the row
    // number as the mail number would delete Alfa instead, and the checks below would show it.
    sortBy(3);
    ASSERT_EQ(numbers(), (std::vector<int>{2, 3, 1}));
    list().SelectItem(2);  // "Midden", server mail 3
    ui_->answerBox(IDNO);
    window_->pbVerwijder();
    const auto question = ui_->boxes().back();
    EXPECT_EQ(question.caption, "Mail verwijderen");
    // The second button is the default, so pressing Enter without reading does not delete the
    // mail.
    EXPECT_EQ(question.style & MB_DEFMASK, MB_DEFBUTTON2);
    EXPECT_EQ(question.text,
              LeesHrtString("Wilt U de volgende mail van de server verwijderen ?<.><.>"
                            "Onderwerp:<.><9>Midden<.>Afzender:<.><9>Bert <bert@example.org><.>"
                            "Datum:<.><9>" +
                            DToC(Date::fromYmd(2026, 3, 4)) + " 08:00:00<.>"));
    list().SelectItem(2);
    // Yes to the question, then OK to the notice that the mail is deleted; the list is refreshed
    // afterwards.
    ui_->answerBox(IDYES);
    ui_->answerBox(IDOK);
    window_->pbVerwijder();
    EXPECT_EQ(lastBox().rfind("Mail is verwijderd en zal bij opnieuw ophalen", 0), 0u);
    // Refreshed: the other two, under their own numbers.
    EXPECT_EQ(numbers(), (std::vector<int>{2, 1}));
    EXPECT_EQ(window_->statusLine(), "Verbonden met " + server_->host() + " (2 x mail, 4 Kb)");
    // DELE just marks a mail in POP3; the server removes it when the session ends with QUIT. Until
    // then the file is still there, although the list no longer shows the mail.
    EXPECT_TRUE(server_->holds(names[2])) << "deleted at the end of the session";
    // The close box ends the session with QUIT.
    EXPECT_TRUE(window_->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(server_->mails(), (std::vector<std::string>{names[0], names[1]}));
}

TEST_F(PopWindow, RefreshAfterADeleteListsEveryRemainingMailAndDeleteAllTheRest) {
    const auto names = deliverThree();
    open();
    sortBy(0);
    select(2);
    ui_->answerBox(IDYES);
    ui_->answerBox(IDOK);
    window_->pbVerwijder();
    // The numbers do not close up within a session: two mails are left, but the highest number is
    // 3. A refresh that ran from 1 to the count of 2 would ask for the deleted mail and miss the
    // last one.
    EXPECT_EQ(numbers(), (std::vector<int>{1, 3}));
    for (int row = 1; row <= 2; ++row) EXPECT_EQ(window_->rows()[row - 1].state, 'G');

    std::vector<std::string> lines;
    // Collects the status line at the pumps where the window is busy, so the exact list below also
    // shows how often it pumped.
    ui_->probe = [&] {
        if (window_ && window_->busy()) lines.push_back(window_->statusLine());
    };
    // Two questions to confirm and one closing notice, in that order.
    ui_->answerBox(IDYES);
    ui_->answerBox(IDYES);
    ui_->answerBox(IDOK);
    window_->pbVerwijderAlles();
    ui_->probe = nullptr;
    const auto boxes = ui_->boxes();
    ASSERT_GE(boxes.size(), 3u);
    // Counted from the end, since the boxes of the earlier single delete are in the list too.
    EXPECT_EQ(boxes[boxes.size() - 3].text, "Wilt U ALLE 2 mails van de server verwijderen ?");
    EXPECT_EQ(boxes[boxes.size() - 2].text,
              "Wilt U werkelijk ALLE 2 mails van de server verwijderen ?");
    EXPECT_EQ(boxes[boxes.size() - 2].caption, "Alle mails verwijderen");
    // The progress counts the mails done, not their numbers on the server: the second line says 2,
    // although that mail has number 3.
    EXPECT_EQ(lines, (std::vector<std::string>{"Mail 1 van 2 verwijderd ...",
                                               "Mail 2 van 2 verwijderd ..."}));
    EXPECT_TRUE(window_->rows().empty());
    EXPECT_EQ(window_->statusLine(), "Verbonden met " + server_->host() + " (0 x mail)");
    window_->pbEinde();
    EXPECT_TRUE(server_->mails().empty());
}

TEST_F(PopWindow, DeleteAllThreeInReverseOrder) {
    deliverThree();
    open();
    std::vector<std::string> lines;
    ui_->probe = [&] {
        if (window_ && window_->busy()) lines.push_back(window_->statusLine());
    };
    // No to the first question ends it at once: one answer is enough, and the mails stay. The
    // exact list of three lines below confirms that this attempt reported no progress.
    ui_->answerBox(IDNO);
    window_->pbVerwijderAlles();
    EXPECT_EQ(window_->rows().size(), 3u);
    ui_->answerBox(IDYES);
    ui_->answerBox(IDYES);
    ui_->answerBox(IDOK);
    window_->pbVerwijderAlles();
    EXPECT_EQ(lines, (std::vector<std::string>{"Mail 1 van 3 verwijderd ...",
                                               "Mail 2 van 3 verwijderd ...",
                                               "Mail 3 van 3 verwijderd ..."}));
    EXPECT_EQ(lastBox().rfind("Alle mails zijn verwijderd", 0), 0u);
    // The window is connected, so this press ends the session, and that is when the server removes
    // the marked mails.
    window_->pbConnect();
    EXPECT_TRUE(server_->mails().empty());
}

// A steady clock that stands still except where the test moves it.
class HeldClock {
public:
    // The second function receives a duration and moves the clock forward by it, so time passes
    // without real waiting. Both functions hold `this`, which is why the destructor must take them
    // out again.
    HeldClock() {
        setSteadyClock([this] { return now_; }, [this](SteadyClock::duration d) { now_ += d; });
    }
    ~HeldClock() { setSteadyClock({}, {}); }
    SteadyClock::time_point now_{std::chrono::hours(1)};
};

TEST_F(PopWindow, ALongLastFetchAsksBeforeRefreshing) {
    for (int i = 1; i <= 4; ++i)
        server_->deliver(mailOf("a@example.org", "Mail " + std::to_string(i),
                                "Mon, 02 Mar 2026 09:00:00 +0000", 500));
    struct Case {
        std::chrono::milliseconds fetch;
        bool asks;
    };
    // Lies on both sides of the limit: 19.5 seconds refreshes without asking, exactly 20 seconds
    // asks first.
    const Case cases[] = {{std::chrono::milliseconds(19500), false},
                          {std::chrono::milliseconds(20000), true}};
    HeldClock clock;
    SteadyClock::time_point fetchStart{};
    std::chrono::milliseconds fetchTakes{};
    // Sets the clock to a fixed end time instead of adding to it. A fetch of four mails pumps more
    // than once, and adding 20 seconds at each pump would make the fetch far too long. During
    // open() window_ is still null, so the clock stands still there.
    ui_->probe = [&] {
        if (window_ && window_->busy()) clock.now_ = fetchStart + fetchTakes;
    };
    open();
    int deleted = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fetch.count());
        fetchStart = clock.now_;
        fetchTakes = c.fetch;
        window_->ZetInhoud();
        EXPECT_DOUBLE_EQ(window_->lastFetchDuration(), c.fetch.count() / 1000.0);
        list().SelectItem(1);
        const size_t before = ui_->boxes().size();
        // The first answer confirms the delete. The second goes to the question about refreshing
        // if the fetch was long, or else to the notice that the mail is deleted; both ways make
        // two boxes.
        ui_->answerBox(IDYES);
        if (c.asks)
            ui_->answerBox(IDNO);
        else
            ui_->answerBox(IDOK);
        window_->pbVerwijder();
        ++deleted;
        const auto boxes = ui_->boxes();
        ASSERT_EQ(boxes.size(), before + 2);
        if (c.asks) {
            EXPECT_EQ(boxes.back().caption, "Inhoud opnieuw ?");
            EXPECT_EQ(
                boxes.back().text,
                LeesHrtString(
                    "De vorige maal duurde het ophalen van de inhoud 20 seconden.<.><.>Moet de "
                    "inhoud van de lijst desondanks opnieuw opgehaald worden ?"));
            EXPECT_EQ(boxes.back().style & MB_DEFMASK, MB_DEFBUTTON1);
            // The second case has deleted two mails, yet lists 4 - 2 + 1 = 3 rows, because without
            // a refresh the mail just deleted keeps its row. The first case refreshed and also
            // shows 3, from 4 - 1.
            EXPECT_EQ(window_->rows().size(), 4u - deleted + 1)
                << "no refresh: the deleted mail stays listed";
        } else {
            EXPECT_EQ(boxes.back().text.rfind("Mail is verwijderd", 0), 0u);
            EXPECT_EQ(window_->rows().size(), 4u - deleted);
        }
    }
}

TEST_F(PopWindow, ExportHereAndThroughTheFolderDialog) {
    deliverThree();
    open();
    const auto here = test::tempDir() / "hier";
    const auto there = test::tempDir() / "daar";
    std::filesystem::create_directories(here);
    std::filesystem::create_directories(there);
    const auto cwd = std::filesystem::current_path();
    // The window proposes the current folder when it has no export folder. That folder belongs to
    // the whole process, so the old one is put back at the end.
    std::filesystem::current_path(here);
    // Nothing selected.
    list().SelectItem(0);
    ui_->answerBox(IDOK);
    window_->pbExport();
    EXPECT_EQ(lastBox(), "U moet eerst een mail selekteren voordat U kunt exporteren.");
    // An empty export folder proposes the current one and keeps it.
    list().SelectItem(1);
    ui_->answerBox(IDYES);
    ui_->answerBox(IDOK);
    window_->pbExport();
    const auto boxes = ui_->boxes();
    EXPECT_EQ(boxes[boxes.size() - 2].caption, "Export maken");
    EXPECT_NE(
        boxes[boxes.size() - 2].text.find("Wilt U export maken naar " + here.string() + "/ ?"),
        std::string::npos);
    EXPECT_EQ(lastBox(), "Export is gemaakt.");
    EXPECT_EQ(window_->cExportDir, here.string() + "/");
    // Alfa is server mail 2 but lands in EML00001.TXT, so the file number is not the mail number.
    // The second folder starts at 00001 again.
    EXPECT_NE(test::readFile(here / "EML00001.TXT").find("Onderwerp: Alfa"), std::string::npos);
    // No: the folder dialog chooses another folder, and the working folder stays.
    ui_->answerBox(IDNO);
    ui_->answerFile(there.string());
    ui_->answerBox(IDOK);
    window_->pbExport();
    const auto dialogs = ui_->callsOf(UiCall::Kind::FileDialog);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].caption, "Uitvoer map tbv EMail export.");
    EXPECT_EQ(dialogs[0].style, 2u) << "a folder choice";
    EXPECT_TRUE(std::filesystem::exists(there / "EML00001.TXT"));
    // The folder from the dialog is kept as it was given, without the slash that the proposed one
    // has; the file still ends up inside it.
    EXPECT_EQ(window_->cExportDir, there.string());
    EXPECT_EQ(std::filesystem::current_path(), here);
    // A cancelled dialog and ANNULEER export nothing.
    ui_->answerBox(IDNO);
    // An answer without a value stands for a cancelled dialog. No box answer follows it, as no
    // notice is expected.
    ui_->answerFile(std::nullopt);
    window_->pbExport();
    ui_->answerBox(IDCANCEL);
    window_->pbExport();
    EXPECT_FALSE(std::filesystem::exists(there / "EML00002.TXT"));
    std::filesystem::current_path(cwd);
}

TEST_F(PopWindow, ForwardAndSendBack) {
    deliverThree();
    server_->deliver(
        mailOf("\"Twee\" <een,twee@example.org>", "Lijst", "Thu, 05 Mar 2026 08:00:00 +0000", 600));
    open();
    sortBy(0);

    // Filled in after the first forward, when the mail has gone through the provider; later checks
    // read the same state.
    FakeState* fake = nullptr;
    // Forward: the typed address, trimmed, and the mail as text.
    select(1);
    ui_->answerLine("  door@example.org ");
    window_->pbDoorsturen();
    fake = fakeState();
    ASSERT_TRUE(fake);
    ASSERT_EQ(fake->recipients.size(), 1u);
    EXPECT_EQ(fake->recipients[0].name, "door@example.org");
    EXPECT_EQ(fake->recipients[0].address, "SMTP:door@example.org");
    EXPECT_EQ(fake->subject, "Fw: Zeta");
    EXPECT_NE(fake->noteText.find("\r\nOnderwerp: Zeta\r\n"), std::string::npos);
    EXPECT_EQ(ui_->callsOf(UiCall::Kind::LineInput).back().caption, "Mail adres");
    // The last address is proposed again; a fault stops with ValidMail's text.
    fake->recipients.clear();
    // Without an at sign the address fails the check and nothing is sent. The recipients were
    // cleared just before, so the empty list below cannot be a leftover of the first forward.
    ui_->answerLine("geen-apenstaart.nl");
    ui_->answerBox(IDOK);
    window_->pbDoorsturen();
    // The proposal is the address from the first forward in its trimmed form, not the text with
    // spaces as it was typed.
    EXPECT_EQ(ui_->callsOf(UiCall::Kind::LineInput).back().text, "door@example.org");
    EXPECT_EQ(
        lastBox(),
        LeesHrtString("Het adres geen-apenstaart.nl is niet juist.<.><.>De mail wordt niet "
                      "doorgestuurd.<.><.>EMail adres moet in elk geval at teken (@) bevatten."));
    EXPECT_EQ(ui_->boxes().back().caption, "Zorv foutmelding");
    EXPECT_TRUE(fake->recipients.empty());
    // Send back: to the sender's address.
    select(3);
    // No input line is queued: the address comes from the sender of the mail, without the display
    // name "Bert".
    window_->pbTerugsturen();
    ASSERT_EQ(fake->recipients.size(), 1u);
    EXPECT_EQ(fake->recipients[0].address, "SMTP:bert@example.org");
    EXPECT_EQ(fake->subject, "Fw: Midden");
    // A sender that is a list of addresses gets nothing.
    fake->recipients.clear();
    select(4);
    // Mail 4 has a comma in its sender address, which makes it a list. The window reports a fault
    // instead of choosing one of the addresses.
    ui_->answerBox(IDOK);
    window_->pbTerugsturen();
    EXPECT_TRUE(fake->recipients.empty());
    EXPECT_EQ(ui_->boxes().back().caption, "Zorv foutmelding");
    // Nothing selected.
    list().SelectItem(0);
    ui_->answerBox(IDOK);
    window_->pbTerugsturen();
    EXPECT_EQ(lastBox(), "Selekteer een goed gevulde mail om deze op te kunnen halen.");
    EXPECT_TRUE(fake->recipients.empty());
}

TEST_F(PopWindow, HeaderTraceInTestMode) {
    // Set before the window opens, so that the button for the header trace is visible. TearDown
    // switches test mode off again for the next test.
    TestVersie(true);
    deliverThree();
    open();
    EXPECT_TRUE(window_->control(110)->widget()->isVisibleTo(window_));
    list().SelectItem(0);
    ui_->answerBox(IDOK);
    window_->pbMailHeaderInfo();
    EXPECT_EQ(lastBox(), "U moet eerst een mail selekteren voordat de header getoond kan worden.");
    sortBy(0);
    select(1);
    // The header goes to a trace and not to a box, so no answer is queued for this call.
    window_->pbMailHeaderInfo();
    EXPECT_NE(ui_->traces().back().text.find("Subject: Zeta"), std::string::npos);
}

}  // namespace
}  // namespace zorv
