// The start method's argument handling and the close handler.

#include "app/app.h"

#include <QCoreApplication>
#include <QTimer>

#include "support/zorv_test.h"

using namespace zorv;

namespace {

TEST(App, TheArgumentIsKeptOnlyWhenItNamesAFile) {
    const std::string file =
        test::writeFile(test::tempDir() / "My Data" / "Sales.DBF", "x").string();
    // Splits at the first blank and drops it: ".../My Data/Sales.DBF" becomes ".../My" and
    // "Data/Sales.DBF", so the path comes back only if the arguments are joined with one blank.
    const size_t blank = file.find(' ');
    struct Case {
        std::vector<std::string> arguments;
        std::string expected;
    };
    for (const Case& c :
         std::vector<Case>{{{}, ""},
                           {{file}, file},
                           {{"  " + file + " "}, file},
                           {{file.substr(0, blank), file.substr(blank + 1)},
                            file},                      // an unquoted path with a blank
                           {{"\"" + file + "\""}, ""},  // quotes were not removed: no such file
                           {{"\"\""}, ""},
                           {{"''"}, ""},
                           {{"'"}, ""},
                           {{"\""}, ""},
                           {{(test::tempDir() / "none.DBF").string()}, ""}}) {
        // The first case has no arguments, so the failure text must not read element 0 there.
        EXPECT_EQ(App::fileArgument(c.arguments), c.expected)
            << (c.arguments.empty() ? "" : c.arguments[0]);
    }
}

TEST(App, ClosingTheWindowEndsTheDialogAndQuitsTheEventLoop) {
    GrovikWindow w;
    w.show();
    bool quit = false;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     [&] { quit = true; });
    // Queued, so the close runs inside exec(); a quit requested before the loop starts would have
    // no effect.
    QTimer::singleShot(0, &w, [&] { w.close(); });
    // Turns a close that does not end the loop into status 1 after 5 s instead of a hang.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    // exit(1) emits aboutToQuit too, so the status, not the flag, tells the close from the
    // timeout.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(quit);
    EXPECT_FALSE(w.isVisible());
}

}  // namespace
