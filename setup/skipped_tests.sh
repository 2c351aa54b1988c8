#!/usr/bin/env bash
# Lists the tests of the last ctest run that were skipped, with the reason
# each one gave.  Usage: bash setup/skipped_tests.sh BUILD/Testing/Temporary/LastTest.log
set -euo pipefail
log="${1:?usage: skipped_tests.sh LastTest.log}"
[[ -f $log ]] || { echo "no test log at $log" >&2; exit 1; }
awk '
    # "12/345 Test: Suite.Name" opens the record of a test.
    /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); collecting = 0; next }
    # GoogleTest: "file.cpp:12: Skipped", the message, then "[  SKIPPED ] Suite.Name".
    /: Skipped$/ { collecting = 1; next }
    collecting && /^\[  SKIPPED \]/ { collecting = 0; next }
    collecting {
        line = $0
        sub(/^[ \t]+/, "", line)
        sub(/^SKIPPED: */, "", line)
        if (line != "") reason[name] = reason[name] (reason[name] == "" ? "" : " / ") line
        next
    }
    /^Skip regular expression found in output/ { skipped[++n] = name }
    END {
        if (n == 0) { print "No test was skipped."; exit }
        printf "Skipped tests (%d) and why:\n", n
        fflush()
        for (i = 1; i <= n; i++)
            printf "  %s: %s\n", skipped[i], reason[skipped[i]] == "" ? "(no reason given)" : reason[skipped[i]] | "sort"
        close("sort")
    }' "$log"
