#!/usr/bin/env bash
# Builds Grovik, writes a sample dBASE table with the project's DBF core and
# lets Grovik export it to TXT, CSV and XML through a commands file.
# Usage: setup/demo.sh [OUTPUT_FOLDER]   (default: build-demo/demo-output)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZORV_DEMO_BUILD:-$root/build-demo}"
want="${1:-$build/demo-output}"
out="$(mkdir -p "$want" && cd "$want" && pwd)"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZORV_TESTS=OFF >/dev/null
cmake --build "$build" -j4 --target Grovik zorv_make_dbf >/dev/null

rm -f "$out"/SAMPLE.DBF "$out"/SAMPLE_SAMPLE.*
"$build/tools/demo/zorv_make_dbf" "$out/SAMPLE.DBF" 25
cat > "$out/Grovik_commands.XML" <<XML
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
(cd "$out" && "$build/app/Grovik" "$out/Grovik_commands.XML")

echo "Grovik exported $out/SAMPLE.DBF to:"
for f in "$out"/SAMPLE_SAMPLE.TXT "$out"/SAMPLE_SAMPLE.CSV "$out"/SAMPLE_SAMPLE.XML; do
  [[ -f "$f" ]] || { echo "missing: $f" >&2; exit 1; }
  echo "  $f"
done
