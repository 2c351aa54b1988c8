# shellcheck shell=bash
# Sourced by the setup scripts: one line per phase on the terminal, the
# commands' own output in log files under build-logs/.

zorv_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
zorv_logs="${ZORV_LOG_DIR:-$zorv_root/build-logs}"
mkdir -p "$zorv_logs"

# 75 -> "1m15s"
zorv_duration() {
    local s=$1
    if ((s >= 60)); then printf '%dm%02ds' $((s / 60)) $((s % 60)); else printf '%ds' "$s"; fi
}

# Starts a phase line: "TEXT ..."
zorv_phase() {
    zorv_phase_text="$1"
    zorv_phase_start=$SECONDS
    printf '%s ...' "$zorv_phase_text"
}

# Ends the phase line: " done (12s)" or " done (12s): NOTE"
zorv_done() {
    printf ' done (%s)%s\n' "$(zorv_duration $((SECONDS - zorv_phase_start)))" "${1:+: $1}"
}

# Ends the phase line as failed, shows the end of LOG and names it; returns 1.
zorv_failed() {
    local log=$1
    printf ' FAILED\n'
    if [[ -s $log ]]; then
        echo "---- last lines of $log ----" >&2
        tail -n 40 "$log" >&2
        echo "---- the whole output is in $log ----" >&2
    fi
    return 1
}

# Runs a command with its output in LOG (replaced); the phase fails with it.
zorv_logged() {
    local log=$1
    shift
    if "$@" >"$log" 2>&1; then return 0; fi
    zorv_failed "$log"
}

# Shows PCT (with NOTE) when it passed the last one shown: rewritten in place
# on a terminal (fd 3), every tenth one appended elsewhere (CI logs).  Reads
# and sets `shown` and reads `tty` of the caller.
zorv_progress_mark() {
    local pct=$1 note=${2:-}
    ((pct > shown)) || return 0
    if ((tty)); then
        printf '\r\033[K%s ... %d%%%s' "$zorv_phase_text" "$pct" "$note" >&3
        shown=$pct
    elif ((pct / 10 > shown / 10 || shown < 0)); then
        printf ' %d%%' "$pct" >&3
        shown=$pct
    fi
}

# Runs a command with its output in LOG and hands each line to PARSER, a
# function that calls zorv_progress_mark; the phase fails with the command.
zorv_progress_run() {
    local log=$1 parser=$2
    shift 2
    local tty=0
    [[ -t 1 ]] && tty=1
    set +e
    "$@" 2>&1 | {
        local line shown=-1
        while IFS= read -r line; do
            printf '%s\n' "$line"
            "$parser" "$line"
        done >"$log"
        true
    } 3>&1
    local rc=${PIPESTATUS[0]}
    set -e
    ((rc == 0)) || zorv_failed "$log"
}

# make's "[ 42%]" and ninja's "[12/345]".
zorv_build_line() {
    if [[ $1 =~ ^\[\ *([0-9]+)%\] ]]; then
        zorv_progress_mark "${BASH_REMATCH[1]}"
    elif [[ $1 =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
        zorv_progress_mark $((100 * BASH_REMATCH[1] / BASH_REMATCH[2])) \
            " (${BASH_REMATCH[1]}/${BASH_REMATCH[2]} steps)"
    fi
}

# Runs a build command with its output in LOG and shows how far it is.
zorv_build_progress() {
    local log=$1
    shift
    zorv_progress_run "$log" zorv_build_line "$@"
}

# apt's "N upgraded, M newly installed", then its "Unpacking" and "Setting up"
# lines; counts in `total`, `unpacked` and `setup` of the caller.
zorv_apt_line() {
    if [[ $1 =~ ^([0-9]+)\ upgraded,\ ([0-9]+)\ newly\ installed ]]; then
        total=$((BASH_REMATCH[1] + BASH_REMATCH[2]))
        return 0
    elif [[ $1 == Unpacking\ * ]]; then
        ((++unpacked))
    elif [[ $1 == Setting\ up\ * ]]; then
        ((++setup))
    else
        return 0
    fi
    ((total > 0)) || return 0
    zorv_progress_mark $((100 * (unpacked + setup) / (2 * total))) \
        " ($unpacked unpacked, $setup set up of $total packages)"
}

# Runs apt-get install with its output in LOG and shows how far it is: the
# packages unpacked and set up of those apt named, as a percentage like the
# build's.
zorv_apt_progress() {
    local log=$1
    shift
    local total=0 unpacked=0 setup=0
    zorv_progress_run "$log" zorv_apt_line "$@"
}

# Qt wants a private runtime folder and complains on every start without one.
zorv_runtime_dir() {
    if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
        XDG_RUNTIME_DIR="$(mktemp -d "${TMPDIR:-/tmp}/zorv-runtime-XXXXXX")"
        export XDG_RUNTIME_DIR
        zorv_own_runtime_dir="$XDG_RUNTIME_DIR"
    fi
}

# Removes the runtime folder made by zorv_runtime_dir (for an EXIT trap).
zorv_cleanup_runtime_dir() {
    [[ -n ${zorv_own_runtime_dir:-} ]] && rm -rf -- "$zorv_own_runtime_dir"
    return 0
}
