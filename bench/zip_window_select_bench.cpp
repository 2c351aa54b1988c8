// The zip window (offscreen, shown) on archives of empty entries: Select All,
// Deselect All and Extract with "All Files", each against the same work done
// row by row (one selection step per row), in one run.
//   SelectAll      every row selected, from none
//   DeselectAll    every row cleared, from all selected
//   ExtractAll     from the Extract button (dialog answered "All Files") to the
//                  engine's first report on the named entries; the job is then
//                  cancelled, so no file is written
// The RowByRow baselines select (clear) the rows one by one through the list
// (Deselect All from rows selected so);
// the ExtractAll baseline selects them so and extracts "Selected Files".
//   ZORV_BENCH_DIR  folder for the archives (default /tmp/zorv_zip_window_bench)

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_process.h"
#include "lib/zip/kiv_zip_file.h"
#include "lib/zipwindows/extract_wnd.h"
#include "lib/zipwindows/frm_kiv_zip.h"
#include "platform/gui/column_list_view.h"
#include "platform/gui/radio_button_group.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

fs::path benchDir() {
    const char* d = std::getenv("ZORV_BENCH_DIR");
    return d ? fs::path(d) : fs::path("/tmp/zorv_zip_window_bench");
}

// An archive of `rows` empty entries in seven folders, written once.
fs::path archive(long rows) {
    const fs::path file = benchDir() / ("entries" + std::to_string(rows) + ".zip");
    if (!fs::exists(file)) {
        fs::create_directories(file.parent_path());
        const std::string script =
            "import sys, zipfile\n"
            "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
            "for i in range(int(sys.argv[2])):\n"
            "    z.writestr('d%d/f%05d.txt' % (i % 7, i), '')\n"
            "z.close()\n";
        if (zorv::bench::runProcess(
                {"/usr/bin/python3", "-c", script, file.string(), std::to_string(rows)},
                file.parent_path()) < 0)
            return {};
    }
    return file;
}

// The window stops the extraction at the engine's first report.
class Window : public zorv::frmKivZip {
public:
    zorv::Value OnKivZipProgress(zorv::KivZipFileCtrl& control, const zorv::Symbol& event,
                                 const std::string& name, uint32_t value) override {
        if (!reported) {
            reported = true;
            at = Clock::now();
        }
        zorv::frmKivZip::OnKivZipProgress(control, event, name, value);
        return zorv::Value(true);
    }
    bool reported = false;
    Clock::time_point at;
};

// The window on the archive of the benchmark's row count; nothing skips.
std::unique_ptr<Window> openWindow(benchmark::State& state) {
    const fs::path file = archive(state.range(0));
    if (file.empty()) {
        state.SkipWithError("the archive could not be written");
        return nullptr;
    }
    auto w = std::make_unique<Window>();
    w->DllMsg(false);  // no boxes: nothing here may wait for a user
    w->zipFile()->Unattended(true);
    w->ZipFileName(file.string());
    w->zipFile()->FileName(zorv::Value(file.string()));
    w->show();
    QApplication::processEvents();
    if (w->list()->ItemCount() != state.range(0)) {
        state.SkipWithError("the archive was not listed");
        return nullptr;
    }
    return w;
}

void rowByRow(zorv::ColumnListView& list, bool on) {
    for (int i = 1; i <= list.ItemCount(); ++i) list.Selected(i, on);
}

void select(benchmark::State& state, bool on, bool oneStep) {
    auto w = openWindow(state);
    if (!w) return;
    zorv::ColumnListView& list = *w->list();
    for (auto _ : state) {
        state.PauseTiming();
        w->ClearAll();
        if (!on) {
            // as Select All of the same way leaves them
            if (oneStep)
                w->SelectAll();
            else
                rowByRow(list, true);
        }
        QApplication::processEvents();
        state.ResumeTiming();
        if (!oneStep)
            rowByRow(list, on);
        else if (on)
            w->SelectAll();
        else
            w->ClearAll();
        QApplication::processEvents();  // the list repaints
    }
    if (list.SelectedCount() != (on ? list.ItemCount() : 0)) state.SkipWithError("wrong selection");
}

void BM_SelectAll(benchmark::State& state) {
    select(state, true, true);
}
void BM_SelectAllRowByRow(benchmark::State& state) {
    select(state, true, false);
}
void BM_DeselectAll(benchmark::State& state) {
    select(state, false, true);
}
void BM_DeselectAllRowByRow(benchmark::State& state) {
    select(state, false, false);
}

void extract(benchmark::State& state, bool oneStep) {
    auto w = openWindow(state);
    if (!w) return;
    const fs::path out = benchDir() / "out";
    fs::create_directories(out);
    for (auto _ : state) {
        w->ClearAll();
        w->reported = false;
        QApplication::processEvents();
        const Clock::time_point start = Clock::now();
        if (!oneStep) rowByRow(*w->list(), true);
        QTimer::singleShot(0, [&] {
            auto* d = dynamic_cast<zorv::ExtractWnd*>(QApplication::activeModalWidget());
            if (!d) return;
            d->DirName(out.string());
            d->filesGroup()->Value(oneStep ? "A" : "S");
            d->PBOk();
        });
        w->ExtractPB();
        if (!w->reported) {
            state.SkipWithError("the extraction did not start");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(w->at - start).count());
    }
}

void BM_ExtractAll(benchmark::State& state) {
    extract(state, true);
}
void BM_ExtractAllRowByRow(benchmark::State& state) {
    extract(state, false);
}

}  // namespace

BENCHMARK(BM_SelectAll)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAllRowByRow)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeselectAll)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeselectAllRowByRow)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractAll)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_ExtractAllRowByRow)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
