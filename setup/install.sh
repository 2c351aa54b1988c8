#!/usr/bin/env bash
# Installs the missing Debian packages of setup/packages.txt.
#   bash setup/install.sh           the [build] set: build and run Grovik
#   bash setup/install.sh --tests   both sets: also the tests and benchmarks
# The test packages install with service starts blocked, and the units that
# their install enabled are disabled again: the tests start their own servers.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=setup/progress.sh
source "$here/progress.sh"

with_tests=0
case "${1:-}" in
    "") ;;
    --tests) with_tests=1 ;;
    *)
        echo "usage: bash setup/install.sh [--tests]" >&2
        exit 2
        ;;
esac

# The packages of one set; a name outside a set is an error in the list.
packages_of() {
    awk -v want="$1" -v list="$here/packages.txt" '
        /^[[:space:]]*(#|$)/ { next }
        /^\[[a-z]+\]$/ { set = substr($1, 2, length($1) - 2); next }
        set == "" { printf "%s:%d: %s is in no set\n", list, NR, $1 > "/dev/stderr"; bad = 1; next }
        set == want { print $1 }
        END { exit bad }' "$here/packages.txt"
}

missing_of() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed || echo "$p"
    done
}

as_root() {
    if [[ $(id -u) -eq 0 ]]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        echo "installing packages needs root: run this as root or install sudo" >&2
        return 1
    fi
}

mapfile -t build_set < <(packages_of build)
mapfile -t build_missing < <(missing_of "${build_set[@]}")
test_missing=()
if ((with_tests)); then
    mapfile -t test_set < <(packages_of tests)
    mapfile -t test_missing < <(missing_of "${test_set[@]}")
fi

# "N newly installed", download and disk figures of an apt-get log.
apt_summary() {
    awk '
        / newly installed/ { for (i = 1; i < NF; i++) if ($(i + 1) == "newly") n = $i }
        /^Need to get / { dl = $4 " " $5; sub(/\/.*/, "", dl) }
        /^After this operation, / { disk = $4 " " $5 }
        END { printf "%s packages, %s downloaded, %s on disk", n ? n : 0, dl ? dl : "0 B", disk ? disk : "0 B" }' "$1"
}

apt_install() {
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        -o Dpkg::Use-Pty=0 "$@"
}

if ((${#build_missing[@]} + ${#test_missing[@]})); then
    zorv_phase "installing: updating the package lists"
    zorv_logged "$zorv_logs/apt-update.log" as_root apt-get update -q
    zorv_done
fi

if ((${#build_missing[@]})); then
    log="$zorv_logs/apt-build.log"
    zorv_phase "installing the build set: ${#build_missing[@]} of ${#build_set[@]} packages missing"
    zorv_apt_progress "$log" apt_install "${build_missing[@]}"
    zorv_done "$(apt_summary "$log")"
else
    echo "installing the build set: all ${#build_set[@]} packages present"
fi

# Unit links of systemd and start links of SysV init, one per line.
service_links() {
    {
        find /etc/systemd/system -type l \( -path '*.wants/*' -o -path '*.requires/*' \) 2>/dev/null || true
        find /etc/rc[0-6S].d -name 'S*' 2>/dev/null || true
    } | sort
}

policy=/usr/sbin/policy-rc.d
remove_policy() {
    as_root rm -f "$policy"
}

# Disables what the links in $@ enable: systemd units and SysV scripts.
disable_new_services() {
    local link units=() scripts=() u
    for link in "$@"; do
        case "$link" in
            /etc/systemd/*) units+=("$(basename "$link")") ;;
            /etc/rc*) scripts+=("$(basename "$link" | sed 's/^S[0-9]*//')") ;;
        esac
    done
    mapfile -t units < <(printf '%s\n' "${units[@]}" | sed '/^$/d' | sort -u)
    mapfile -t scripts < <(printf '%s\n' "${scripts[@]}" | sed '/^$/d' | sort -u)
    for u in "${scripts[@]}"; do as_root update-rc.d "$u" disable; done
    if command -v systemctl >/dev/null && ((${#units[@]})); then
        as_root systemctl disable --quiet "${units[@]}"
    fi
    # Without systemctl a unit is enabled by its links alone.
    for link in "$@"; do
        [[ -L $link && $link == /etc/systemd/* ]] && as_root rm -f "$link"
    done
    printf '%s\n' "${units[@]}" "${scripts[@]}" | sed '/^$/d' | sort -u | paste -sd' '
}

if ((${#test_missing[@]})); then
    log="$zorv_logs/apt-tests.log"
    zorv_phase "installing the tests set: ${#test_missing[@]} of ${#test_set[@]} packages missing"
    before="$(service_links)"
    # No service starts while they install; a policy the machine has stays.
    ours=0
    if [[ ! -e $policy ]]; then
        trap remove_policy EXIT
        trap 'remove_policy; exit 130' INT TERM
        printf '#!/bin/sh\n# written by setup/install.sh while test packages install\nexit 101\n' |
            as_root tee "$policy" >/dev/null
        as_root chmod 0755 "$policy"
        ours=1
    fi
    status=0
    zorv_apt_progress "$log" apt_install "${test_missing[@]}" || status=$?
    if ((ours)); then
        remove_policy
        trap - EXIT INT TERM
    fi
    ((status == 0)) || exit "$status"
    mapfile -t new_links < <(comm -13 <(printf '%s\n' "$before") <(service_links) | sed '/^$/d')
    disabled=""
    if ((${#new_links[@]})); then
        disabled="$(disable_new_services "${new_links[@]}" 2>>"$log")" || zorv_failed "$log"
    fi
    zorv_done "$(apt_summary "$log")${disabled:+; kept stopped and disabled: $disabled}"
elif ((with_tests)); then
    echo "installing the tests set: all ${#test_set[@]} packages present"
fi

# The tests read numbers and the country code under a Dutch locale.
if ((with_tests)) && ! locale -a 2>/dev/null | grep -qi '^nl_NL\.utf-\?8$'; then
    zorv_phase "installing: generating the nl_NL.UTF-8 locale for the tests"
    as_root sed -i 's/^# *\(nl_NL.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^nl_NL.UTF-8 UTF-8' /etc/locale.gen || echo 'nl_NL.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    zorv_logged "$zorv_logs/locale-gen.log" as_root locale-gen
    zorv_done
fi
