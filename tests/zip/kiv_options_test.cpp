// The option classes: defaults, the interlocks as assignment sequences, and
// the self-extractor's flag byte.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "lib/zip/kiv_add_options.h"
#include "lib/zip/kiv_extract_options.h"
#include "lib/zip/kiv_sfx_options.h"

namespace zorv {
namespace {

// The switches of an add-options object as letters: M F U D E N S R T O Y (on) or "." (off).
std::string addState(const KivAddOptions& o) {
    // The order here must match the letters below, one for one, since the loop pairs them by
    // index. A switch added to one list needs its place in the other and a higher loop count.
    const bool on[] = {o.Move(),          o.Freshen(),  o.Update(),       o.DiskSpan(),
                       o.DiskSpanErase(), o.DirNames(), o.SeparateDirs(), o.RecurseDirs(),
                       o.ZipTime(),       o.ForceDos(), o.System()};
    const char* letters = "MFUDENSRTOY";
    std::string s;
    for (int i = 0; i < 11; ++i) s += on[i] ? letters[i] : '.';
    return s;
}

std::string extractState(const KivExtractOptions& o) {
    // Same order as the letters TFUNO below, which the loop reads by index.
    const bool on[] = {o.Test(), o.Freshen(), o.Update(), o.DirNames(), o.OverWrite()};
    std::string s;
    for (int i = 0; i < 5; ++i) s += on[i] ? "TFUNO"[i] : '.';
    return s;
}

using AddStep = std::function<void(KivAddOptions&)>;

TEST(KivOptions, AddInterlocks) {
    // Switching on Move, Freshen or Update clears whichever of them was on, so the last one wins.
    // Switching one off touches nothing else. DiskSpanErase brings DiskSpan with it and
    // SeparateDirs brings DirNames. Taking away DiskSpan or DirNames removes the dependent switch
    // too, but not the other way round. In the case with Move, Freshen and DiskSpan, Freshen has
    // already cleared Move, so D is left alone.
    struct Case {
        const char* what;
        std::vector<AddStep> steps;
        const char* state;
    } cases[] = {
        {"new", {}, "..........."},
        {"Freshen then Update",
         {[](auto& o) { o.Freshen(true); }, [](auto& o) { o.Update(true); }},
         "..U........"},
        {"Move then Freshen",
         {[](auto& o) { o.Move(true); }, [](auto& o) { o.Freshen(true); }},
         ".F........."},
        {"Update then Move",
         {[](auto& o) { o.Update(true); }, [](auto& o) { o.Move(true); }},
         "M.........."},
        {"Move, Update off",
         {[](auto& o) { o.Move(true); }, [](auto& o) { o.Update(false); }},
         "M.........."},
        {"Freshen off keeps Move",
         {[](auto& o) { o.Move(true); }, [](auto& o) { o.Freshen(false); }},
         "M.........."},
        {"DiskSpanErase",
         {[](auto& o) { o.Update(true); }, [](auto& o) { o.DiskSpanErase(true); }},
         "...DE......"},
        {"DiskSpan keeps Move",
         {[](auto& o) { o.Move(true); }, [](auto& o) { o.Freshen(true); },
          [](auto& o) { o.DiskSpan(true); }},
         "...D......."},
        {"DiskSpan off",
         {[](auto& o) { o.DiskSpanErase(true); }, [](auto& o) { o.DiskSpan(false); }},
         "..........."},
        {"DiskSpanErase off keeps DiskSpan",
         {[](auto& o) { o.DiskSpanErase(true); }, [](auto& o) { o.DiskSpanErase(false); }},
         "...D......."},
        {"SeparateDirs", {[](auto& o) { o.SeparateDirs(true); }}, ".....NS...."},
        {"DirNames off",
         {[](auto& o) { o.SeparateDirs(true); }, [](auto& o) { o.DirNames(false); }},
         "..........."},
        {"DirNames on keeps SeparateDirs",
         {[](auto& o) { o.SeparateDirs(true); }, [](auto& o) { o.DirNames(true); }},
         ".....NS...."},
        {"SeparateDirs off keeps DirNames",
         {[](auto& o) { o.SeparateDirs(true); }, [](auto& o) { o.SeparateDirs(false); }},
         ".....N....."},
        {"plain switches",
         {[](auto& o) { o.RecurseDirs(true); }, [](auto& o) { o.ZipTime(true); },
          [](auto& o) { o.ForceDos(true); }, [](auto& o) { o.System(true); }},
         ".......RTOY"},
    };
    for (const Case& c : cases) {
        // A new object for each case, so that no switch leaks from one sequence into the next.
        KivAddOptions o;
        // The order of the steps is what is tested: the same setters in another order may end in
        // another state.
        for (const AddStep& s : c.steps) s(o);
        EXPECT_EQ(addState(o), c.state) << c.what;
    }
    KivAddOptions o;
    // The setters return what was stored, so the call can be checked directly. The first also
    // switches on DirNames, which the second takes away again.
    EXPECT_TRUE(o.SeparateDirs(true));
    EXPECT_FALSE(o.DirNames(false)) << "returns the stored value";
}

TEST(KivOptions, ExtractInterlocks) {
    using Step = std::function<void(KivExtractOptions&)>;
    // Test, Freshen and Update exclude one another, while DirNames and OverWrite stand apart. In
    // the second case N, O and F are set first, then Test drops F alone and leaves T..NO.
    // Switching Update off leaves Test as it was.
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char* state;
    } cases[] = {
        {"new", {}, "....."},
        {"Test clears Freshen and Update only",
         {[](auto& o) { o.DirNames(true); }, [](auto& o) { o.OverWrite(true); },
          [](auto& o) { o.Freshen(true); }, [](auto& o) { o.Test(true); }},
         "T..NO"},
        {"Update after Test",
         {[](auto& o) { o.Test(true); }, [](auto& o) { o.Update(true); }},
         "..U.."},
        {"Freshen after Update",
         {[](auto& o) { o.Update(true); }, [](auto& o) { o.Freshen(true); }},
         ".F..."},
        {"Update off keeps Test",
         {[](auto& o) { o.Test(true); }, [](auto& o) { o.Update(false); }},
         "T...."},
    };
    for (const Case& c : cases) {
        KivExtractOptions o;
        for (const Step& s : c.steps) s(o);
        EXPECT_EQ(extractState(o), c.state) << c.what;
    }
}

TEST(KivOptions, SelfExtractorDefaultsAndFlagByte) {
    KivSFXOptions o;
    EXPECT_TRUE(o.CheckSize());
    EXPECT_EQ(o.OverWriteMode(), 0);
    EXPECT_EQ(o.Caption(), "Self-extracting Archive");
    EXPECT_EQ(o.DefaultDir(), "");
    EXPECT_EQ(o.CommandLine(), "");
    // CheckSize is on by default and still adds nothing, because its bit marks the check as
    // switched off.
    EXPECT_EQ(o.headerFlags(), 0);
    // Each switch owns one bit, and the overwrite mode uses two: mode 1 gives 0x08, mode 2 gives
    // 0x10, and any other tried here gives neither. The last case adds 0x10, 0x20 and 0x40 to
    // 0x70.
    struct Case {
        std::function<void(KivSFXOptions&)> set;
        uint8_t flags;
    } cases[] = {
        {[](auto& s) { s.AskCmdLine(true); }, 0x01},
        {[](auto& s) { s.AskFiles(true); }, 0x02},
        {[](auto& s) { s.HideOverwriteBox(true); }, 0x04},
        {[](auto& s) { s.OverWriteMode(1); }, 0x08},
        {[](auto& s) { s.OverWriteMode(2); }, 0x10},
        {[](auto& s) { s.OverWriteMode(7); }, 0x00},
        {[](auto& s) { s.CheckSize(false); }, 0x20},
        {[](auto& s) { s.AutoRun(true); }, 0x40},
        {[](auto& s) {
             s.OverWriteMode(2);
             s.CheckSize(false);
             s.AutoRun(true);
         },
         0x70},
    };
    for (const Case& c : cases) {
        // Starts from the defaults again, so the whole byte comes from the setters of this case.
        KivSFXOptions s;
        c.set(s);
        EXPECT_EQ(s.headerFlags(), c.flags);
    }
    // The setter keeps 9 as it is. The table above shows with 7 that such a mode leaves the flag
    // byte at 0.
    EXPECT_EQ(o.OverWriteMode(9), 9) << "stored without a range test";
}

}  // namespace
}  // namespace zorv
