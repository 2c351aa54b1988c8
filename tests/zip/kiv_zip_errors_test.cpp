// The engine's error objects, how they are raised, and its message texts.

#include <gtest/gtest.h>

#include "lib/zip/kiv_string_table.h"
#include "lib/zip/kiv_zip_file.h"
#include "platform/runtime/activation.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

TEST(ZipErrors, Construction) {
    auto zip = KivZipFile::create();
    struct Case {
        int32_t number;
        Value argument;
        std::string description;
        bool display;
    };
    // A string or number fills the placeholder of the text. A logical argument sets the display
    // flag instead and is not inserted, which is why 11004 with true keeps its %s. An argument is
    // ignored when the text has no place for it, and an unknown number gets a general text that
    // names it.
    const Case cases[] = {
        {11003, Value("Q:"), "Not a valid drive: Q:", true},
        {11025, Value(true), "Unattended disk spanning not implemented", true},
        {11025, Value(false), "Unattended disk spanning not implemented", false},
        {11007, Value(), "User canceled operation", true},
        {10999, Value(5), "KivZipFileError: Unknown Error category. (10999)", true},
        {11038, Value(3),
         "This is the 3th disk in a backup set,\nplease insert the last disk of this set", true},
        {11001, Value("x"), "Input file does not exist", true},
        {11004, Value(true), "Drive %s is NOT defined", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const KivZipFileError e(zip, c.number, c.argument);
        EXPECT_EQ(e.nResident(), c.number);
        EXPECT_EQ(e.description(), c.description);
        EXPECT_EQ(e.lDisplayMsg(), c.display);
        EXPECT_EQ(e.raiser(), zip);
    }
}

TEST(ZipErrors, RoutineIsTheCreatingOne) {
    // Marks the running routine for the length of this scope. An error takes that name when it is
    // constructed, not when it is raised, unless a name is passed as the fourth argument.
    ZORV_ROUTINE("KIVZIPFILE:UPDATECONTENTS");
    EXPECT_EQ(KivZipFileError(nullptr, 11001).routine(), "KIVZIPFILE:UPDATECONTENTS");
    EXPECT_EQ(KivZipFileError(nullptr, 11001, {}, "MINE").routine(), "MINE");
}

TEST(ZipErrors, RaiseInsideAndOutsideARecoverScope) {
    std::vector<std::string> handled;
    // This handler serves the whole process, so the former one must be put back before the default
    // behaviour is tested at the end.
    const auto previous = setKivErrorHandler(
        [&](const KivError& e) { handled.push_back("process " + e.description()); });
    const KivErrorHandler mine = [&](const KivError& e) {
        handled.push_back("mine " + e.description());
    };
    const KivZipFileError error(nullptr, 11001);

    // Outside: the handler, then back to the caller with the error.
    EXPECT_EQ(&error.Raise(), &error);
    error.Raise(mine);
    // Outside a scope this calls no handler, so the list below holds just the two raises.
    error._Break();
    EXPECT_EQ(handled, (std::vector<std::string>{"process Input file does not exist",
                                                 "mine Input file does not exist"}));

    // Inside: the scope receives the error as its own class; the code after the raise does not run.
    handled.clear();
    bool after = false;
    int32_t caught = 0;
    {
        RecoverScope scope;
        try {
            // With a scope active the handler passed here is skipped and the error is thrown
            // instead.
            error.Raise(mine);
            after = true;
        } catch (const KivZipFileError& e) {
            caught = e.nResident();
        }
        try {
            error._Break();
            after = true;
        } catch (const KivZipFileError& e) {
            // Added rather than assigned, so the sum of 22002 proves that both throws arrived.
            caught += e.nResident();
        }
        error._Raise(mine);  // always the handler, scope or not
    }
    EXPECT_FALSE(after);
    EXPECT_EQ(caught, 2 * 11001);
    EXPECT_EQ(handled, std::vector<std::string>{"mine Input file does not exist"});
    EXPECT_FALSE(RecoverScope::active());
    setKivErrorHandler(previous);

    // The default handler shows a stop box.
    test::ui().answerBox(IDOK);
    KivZipFileError(nullptr, 11002).Raise();
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].text, "Zip file could not be opened");
}

TEST(ZipErrors, StringTable) {
    const auto ids = kivStringTableIds();
    EXPECT_EQ(ids.size(), 89u);
    // Sorted and without equal neighbours means strictly ascending, so the first and last number
    // checked next are also the limits of the table.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()) &&
                std::adjacent_find(ids.begin(), ids.end()) == ids.end());
    EXPECT_EQ(ids.front(), 10101);
    EXPECT_EQ(ids.back(), 11047);
    // Texts are compared to the letter, including their spelling, blanks and line ends. Numbers
    // outside the range, such as 10100 and 11048, and a gap inside it, 10106, give an empty
    // string.
    const std::pair<int32_t, const char*> texts[] = {
        {10105, "Copying: "},
        {10143, " renamed to: "},
        {10202, "Unknown error in List() function\n"},
        {10801,
         "Error - On or more of the 4 property strings mentioned below exceeds 255 characters!"},
        {11035, "\nin drive: %s"},
        {11024, "UnKnown error in function ReadSpan(), WriteSpan() or Rename()\n"},
        {11047, "Central directory"},
        {10100, ""},
        {10106, ""},
        {11048, ""},
    };
    for (const auto& [id, text] : texts) EXPECT_EQ(KivLoadStr(id), text) << id;

    auto zip = KivZipFile::create();
    EXPECT_EQ(zip->LoadZipStr(10201, "x"), "Seek error reading Zip archive!");
    // The fallback is used when the table has no text for the number; for 10201 above, the table's
    // own text wins.
    EXPECT_EQ(zip->LoadZipStr(10200, "fallback"), "fallback");
}

}  // namespace
}  // namespace zorv
