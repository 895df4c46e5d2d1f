#!/usr/bin/env bash
# End-to-end tests: the built program on a private X display, driven with the
# real mouse and keyboard (xdotool) and read through accessibility (AT-SPI).
#
#   tests/e2e/run.sh <path-to-cantorix> [unittest names, e.g. test_playlist_editing]
#
# The run gets its own desktop: Xvfb on a free display (-displayfd), openbox,
# a notification area (trayer), a private D-Bus session with the accessibility
# bus, and private HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and
# XDG_RUNTIME_DIR in a temporary folder. Everything it starts runs in a process session of its own
# and is ended by process id when the run ends, however it ends.
#
# Environment (all optional):
#   E2E_ARTEFACTS     folder for screenshots and logs of failed tests
#                     (default: tests/e2e/artefacts, emptied at each run)
#   E2E_TIMEOUT       limit for the whole run in seconds (default 480)
#   E2E_TEST_TIMEOUT  limit for one test in seconds (default 90)
#   E2E_BUILD_DIR     the build folder that holds the tests' helper programs
#                     (default: the folder of the program under test)
#
# The last line of output is always "e2e: N passed, M failed" (", K skipped"
# when tests were skipped); the exit status is 0 only when nothing failed.
# The frame around the tests is frame.sh's, which the other layers share.

# Several functions run only from traps, which shellcheck cannot follow.
# shellcheck disable=SC2317
set -u

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SELF="$HERE/$(basename "${BASH_SOURCE[0]}")"
LAYER=e2e
TEST_PYTHONPATH="$HERE"

# shellcheck source=tests/e2e/frame.sh
source "$HERE/frame.sh"
# shellcheck source=scripts/private_desktop.sh
source "$HERE/../../scripts/private_desktop.sh"

# The X desktop, a notification area, a sound server and the accessibility bus.
layer_desktop() {
    local desk=$1
    start_x_desktop "$desk" || return 1

    # A notification area for the player's icon.
    trayer --edge top --align right --widthtype request --height 32 --transparent false \
        --SetDockType true >"$desk/trayer.log" 2>&1 &
    DESKTOP_PIDS+=($!)
    if ! wait_for 10 xdotool search --class '^trayer$'; then
        log "trayer did not start:"; cat "$desk/trayer.log" >&2; return 1
    fi

    # A sound server: the player finds a master volume, and sound goes nowhere.
    start_sound_server "$desk" cantorix_null || return 1
    start_accessibility_bus || return 1

    log "desktop ready on DISPLAY=$DISPLAY; testing $CANTORIX_BIN"
}

if [[ "${1:-}" == "--in-session" ]]; then
    shift
    in_session "$@"
    exit $?
fi

take_program "$@"
need_tools 'import gi; gi.require_version("Atspi", "2.0")' \
    "xvfb openbox trayer xdotool x11-utils imagemagick dbus at-spi2-core python3-pyatspi pulseaudio pulseaudio-utils sox pipewire pipewire-pulse wireplumber" \
    Xvfb openbox trayer xdotool xprop import dbus-run-session dbus-send setsid timeout ps pulseaudio pactl sox pipewire pipewire-pulse wireplumber wpctl "$PYTHON"
prepare_run
E2E_BUILD_DIR=$(readlink -f -- "${E2E_BUILD_DIR:-$(dirname "$BIN")}")
export E2E_BUILD_DIR
isolate
run_in_session 480
