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
# nothing failed. The frame around the tests is tests/e2e/frame.sh's.

# Several functions run only from traps, which shellcheck cannot follow.
# shellcheck disable=SC2317
set -u

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SELF="$HERE/$(basename "${BASH_SOURCE[0]}")"
LAYER=e2e-wayland
# Our harness, and the display-agnostic parts of the X11 one it builds on.
TEST_PYTHONPATH="$HERE:$HERE/../e2e"

# shellcheck source=tests/e2e/frame.sh
source "$HERE/../e2e/frame.sh"
# shellcheck source=scripts/private_wayland_desktop.sh
source "$HERE/../../scripts/private_wayland_desktop.sh"

# sway, a sound server and the accessibility bus.
layer_desktop() {
    local desk=$1
    start_wayland_desktop "$desk" || return 1
    # A sound server: the player finds a master volume, and sound goes nowhere.
    start_sound_server "$desk" cantorix_null || return 1
    start_accessibility_bus || return 1
    # The tray test starts its own StatusNotifierWatcher before its program.

    log "desktop ready on WAYLAND_DISPLAY=$WAYLAND_DISPLAY; testing $CANTORIX_BIN"
}

if [[ "${1:-}" == "--in-session" ]]; then
    shift
    in_session "$@"
    exit $?
fi

take_program "$@"
need_tools 'import gi; gi.require_version("Atspi", "2.0")' \
    "dbus at-spi2-core python3-pyatspi util-linux procps pulseaudio pulseaudio-utils sox" \
    dbus-run-session dbus-send setsid setpriv timeout ps pulseaudio pactl sox "$PYTHON"
# Without the compositor's packages the tests are counted as skipped, each
# saying why; they never pass without having run.
compositor_missing=()
for tool in sway swaymsg wtype grim; do
    command -v "$tool" >/dev/null 2>&1 || compositor_missing+=("$tool")
done

prepare_run
# sway's own user reaches its folder under desktop/ (see start_wayland_desktop).
chmod 711 "$WORK" "$WORK/desktop"
E2E_BUILD_DIR=$(readlink -f -- "${E2E_BUILD_DIR:-$(dirname "$BIN")}")
export E2E_BUILD_DIR
isolate SWAYSOCK

if ((${#compositor_missing[@]})); then
    log "no Wayland compositor to test on: missing ${compositor_missing[*]} (Debian: sway wtype grim)"
    export E2E_WAYLAND_MISSING="${compositor_missing[*]}"
    run_without_session 300
else
    run_in_session 300
fi
