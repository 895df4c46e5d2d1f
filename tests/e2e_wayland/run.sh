#!/usr/bin/env bash
# End-to-end tests on Wayland: the built program running natively (Qt's
# wayland platform) under sway's headless backend, driven with a virtual
# pointer and keyboard and read through accessibility (AT-SPI).
#
#   tests/e2e_wayland/run.sh <path-to-cantorix> [unittest names, e.g. test_native]
#
# The run gets its own desktop (scripts/private_wayland_desktop.sh): sway with
# one 1280x1024 output and no X server, a keyboard on its seat, a sound server,
# a private D-Bus session with the accessibility bus, and private HOME,
# XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR in a
# temporary folder. Everything it starts runs in a process session of its own
# and is ended by process id when the run ends, however it ends. Without sway,
# swaymsg, wtype or grim every test is skipped, saying what is missing.
#
# Environment (all optional):
#   E2E_ARTEFACTS     folder for screenshots and logs of failed tests
#                     (default: tests/e2e_wayland/artefacts, emptied at each run)
#   E2E_TIMEOUT       limit for the whole run in seconds (default 300)
#   E2E_TEST_TIMEOUT  limit for one test in seconds (default 90)
#   E2E_BUILD_DIR     the build folder that holds the helpers drag_source and
#                     virtual_pointer (default: the folder of the program under test)
#
# The last line of output is always "e2e-wayland: N passed, M failed"
# (", K skipped" when tests were skipped); the exit status is 0 only when
# nothing failed.

# Several functions run only from traps, which shellcheck cannot follow.
# shellcheck disable=SC2317
set -u

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SELF="$HERE/$(basename "${BASH_SOURCE[0]}")"
PYTHON=/usr/bin/python3   # Debian's: the one with pyatspi
# Our harness, and the display-agnostic parts of the X11 one it builds on.
TEST_PYTHONPATH="$HERE:$HERE/../e2e"

log() { printf '[e2e-wayland] %s\n' "$*" >&2; }

# shellcheck source=scripts/private_wayland_desktop.sh
source "$HERE/../../scripts/private_wayland_desktop.sh"

# ---------------------------------------------------------------------------
# Inside the private D-Bus session: the desktop, then the tests.
in_session() {
    local desk="$E2E_DESKTOP_DIR" rc
    exec 1>&5 2>&4 4>&- 5>&-   # ours go to the caller; the bus daemons' to a log
    ps -o sid= -p $$ | tr -d ' ' >"$desk/session.sid"
    trap stop_desktop EXIT
    trap 'exit 143' TERM
    trap 'exit 130' INT

    start_wayland_desktop "$desk" || return 1
    # A sound server: the player finds a master volume, and sound goes nowhere.
    start_sound_server "$desk" cantorix_null || return 1
    start_accessibility_bus || return 1
    # The tray test starts its own StatusNotifierWatcher before its program.

    log "desktop ready on WAYLAND_DISPLAY=$WAYLAND_DISPLAY; testing $CANTORIX_BIN"
    PYTHONPATH="$TEST_PYTHONPATH" PYTHONDONTWRITEBYTECODE=1 \
        "$PYTHON" -m wayland_harness.runner "$@" &
    DESKTOP_PIDS+=($!)
    wait "${DESKTOP_PIDS[-1]}"
    rc=$?
    return $rc
}

if [[ "${1:-}" == "--in-session" ]]; then
    shift
    in_session "$@"
    exit $?
fi

# ---------------------------------------------------------------------------
# Outside: check the inputs, make the private folders, run, clean up, report.
summary() {
    local passed=$1 failed=$2 skipped=$3
    if ((skipped > 0)); then
        printf 'e2e-wayland: %d passed, %d failed, %d skipped\n' "$passed" "$failed" "$skipped"
    else
        printf 'e2e-wayland: %d passed, %d failed\n' "$passed" "$failed"
    fi
}

if (($# < 1)); then
    log "usage: $0 <path-to-cantorix> [test names ...]"
    summary 0 1 0
    exit 2
fi
BIN=$(readlink -f -- "$1")
shift
if [[ ! -f "$BIN" || ! -x "$BIN" ]]; then
    log "not an executable file: $BIN"
    summary 0 1 0
    exit 2
fi
missing=()
for tool in dbus-run-session dbus-send setsid setpriv timeout ps pulseaudio pactl sox "$PYTHON"; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if ((${#missing[@]})) || ! "$PYTHON" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null; then
    log "missing tools: ${missing[*]:-} (need dbus at-spi2-core python3-pyatspi util-linux procps pulseaudio pulseaudio-utils sox)"
    summary 0 1 0
    exit 2
fi
# Without the compositor's packages the tests are counted as skipped, each
# saying why; they never pass without having run.
compositor_missing=()
for tool in sway swaymsg wtype grim; do
    command -v "$tool" >/dev/null 2>&1 || compositor_missing+=("$tool")
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/cantorix-e2e-wayland.XXXXXX")
RESULT_RC=1
RUN_PID=

cleanup() {
    local sid passed=0 failed=0 skipped=0 leftovers=()
    [[ -n "$RUN_PID" ]] && stop_pids "$RUN_PID"
    if [[ -s "$WORK/desktop/session.sid" ]]; then
        sid=$(<"$WORK/desktop/session.sid")
        # Whatever is still alive in the run's process session: the program
        # under test, services the session bus started, a hung test.
        mapfile -t leftovers < <(ps -e -o pid=,sid= | awk -v s="$sid" '$2 == s { print $1 }')
        stop_pids "${leftovers[@]}"
    fi
    if [[ -s "$WORK/result" ]]; then
        read -r passed failed skipped <"$WORK/result"
    fi
    if ((RESULT_RC != 0 && failed == 0)); then
        log "the run did not finish cleanly (status $RESULT_RC)"
        failed=1
    fi
    if ((failed > 0)) && [[ -d "$WORK/desktop" ]]; then
        cp -- "$WORK"/desktop/*.log "$E2E_ARTEFACTS/" 2>/dev/null
    fi
    rm -rf -- "$WORK"
    summary "$passed" "$failed" "$skipped"
    if ((failed > 0 || passed + skipped == 0)); then exit 1; fi
    exit 0
}
trap cleanup EXIT
trap 'RESULT_RC=143; exit 143' TERM
trap 'RESULT_RC=130; exit 130' INT
trap 'RESULT_RC=129; exit 129' HUP

mkdir -p "$WORK"/{home,config,data,cache,runtime,tests,desktop}
chmod 700 "$WORK/runtime"
# sway's own user reaches its folder under desktop/ (see start_wayland_desktop).
chmod 711 "$WORK" "$WORK/desktop"
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" \
    XDG_CACHE_HOME="$WORK/cache" XDG_RUNTIME_DIR="$WORK/runtime"
E2E_BUILD_DIR=$(readlink -f -- "${E2E_BUILD_DIR:-$(dirname "$BIN")}")
export CANTORIX_BIN="$BIN" E2E_WORK="$WORK/tests" E2E_RESULT_FILE="$WORK/result" \
    E2E_DESKTOP_DIR="$WORK/desktop" E2E_BUILD_DIR
if [[ -z "${E2E_ARTEFACTS:-}" ]]; then
    E2E_ARTEFACTS="$HERE/artefacts"
    rm -rf -- "$E2E_ARTEFACTS"
fi
mkdir -p "$E2E_ARTEFACTS"
export E2E_ARTEFACTS
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK DBUS_SESSION_BUS_ADDRESS XAUTHORITY SESSION_MANAGER \
    PYTHONHOME PYTHONPATH QT_QPA_PLATFORM
exec </dev/null

if ((${#compositor_missing[@]})); then
    log "no Wayland compositor to test on: missing ${compositor_missing[*]} (Debian: sway wtype grim)"
    export E2E_WAYLAND_MISSING="${compositor_missing[*]}"
    timeout --kill-after=5 "${E2E_TIMEOUT:-300}" setsid env PYTHONPATH="$TEST_PYTHONPATH" \
        PYTHONDONTWRITEBYTECODE=1 "$PYTHON" -m wayland_harness.runner "$@" &
else
    timeout --kill-after=5 "${E2E_TIMEOUT:-300}" \
        setsid dbus-run-session -- bash "$SELF" --in-session "$@" \
        4>&2 5>&1 >>"$WORK/desktop/dbus.log" 2>&1 &
fi
RUN_PID=$!
wait "$RUN_PID"
RESULT_RC=$?
RUN_PID=
if ((RESULT_RC == 124 || RESULT_RC == 137)); then
    log "the run was stopped after ${E2E_TIMEOUT:-300} s"
fi
exit "$RESULT_RC"
