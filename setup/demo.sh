#!/usr/bin/env bash
# Builds Grovik, writes a sample dBASE table with the project's DBF core and
# lets Grovik export it to TXT, CSV and XML through a commands file.
# Usage: setup/demo.sh [OUTPUT_FOLDER]   (default: build-demo/demo-output)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=setup/progress.sh
source "$root/setup/progress.sh"
build="${ZORV_DEMO_BUILD:-$root/build-demo}"
want="${1:-$build/demo-output}"
out="$(mkdir -p "$want" && cd "$want" && pwd)"
zorv_runtime_dir
trap zorv_cleanup_runtime_dir EXIT

zorv_phase "configuring $build (Release)"
zorv_logged "$zorv_logs/demo-configure.log" \
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZORV_TESTS=OFF
zorv_done

zorv_phase "building Grovik and the sample writer on $(nproc) cores"
zorv_build_progress "$zorv_logs/demo-build.log" \
    cmake --build "$build" -j "$(nproc)" --target Grovik zorv_make_dbf
zorv_done

zorv_phase "running the demo: writing SAMPLE.DBF and exporting it with Grovik"
rm -f "$out"/SAMPLE.DBF "$out"/SAMPLE_SAMPLE.*
cat >"$out/Grovik_commands.XML" <<XML
<GROVIK>
  <ASKTODOCOMMANDS>F</ASKTODOCOMMANDS>
  <FILENM>$out/SAMPLE.DBF</FILENM>
  <SQLSELECT>SELECT * FROM SAMPLE</SQLSELECT>
  <EXPORTTXT>T</EXPORTTXT>
  <EXPORTCSV>T</EXPORTCSV>
  <EXPORTXML>T</EXPORTXML>
  <DOSQLSELECT>T</DOSQLSELECT>
  <CLOSEWINDOW>T</CLOSEWINDOW>
</GROVIK>
XML
# headless when there is no display
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then export QT_QPA_PLATFORM=offscreen; fi
run_demo() {
    "$build/tools/demo/zorv_make_dbf" "$out/SAMPLE.DBF" 25
    (cd "$out" && "$build/app/Grovik" "$out/Grovik_commands.XML")
}
zorv_logged "$zorv_logs/demo-run.log" run_demo
missing=0
for f in "$out"/SAMPLE_SAMPLE.TXT "$out"/SAMPLE_SAMPLE.CSV "$out"/SAMPLE_SAMPLE.XML; do
    [[ -f "$f" ]] || missing=1
done
if ((missing)); then
    echo "Grovik did not write every export" >>"$zorv_logs/demo-run.log"
    zorv_failed "$zorv_logs/demo-run.log"
fi
zorv_done

echo "Grovik exported $out/SAMPLE.DBF to:"
for f in "$out"/SAMPLE_SAMPLE.TXT "$out"/SAMPLE_SAMPLE.CSV "$out"/SAMPLE_SAMPLE.XML; do
    echo "  $f"
done
