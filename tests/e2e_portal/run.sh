#!/usr/bin/env bash
# End-to-end tests of the global hot keys on Wayland through the desktop
# portal: the built program running natively (Qt's wayland platform) in kwin's
# virtual mode, with KDE's portal (xdg-desktop-portal-kde, the one in Debian 12
# that offers org.freedesktop.portal.GlobalShortcuts) and xdg-desktop-portal,
# read through accessibility (AT-SPI). kwin --virtual has no keyboard: a test
# fires a shortcut through kglobalaccel (kwin's), as a key press would.
#
#   tests/e2e_portal/run.sh <path-to-cantorix> [unittest names, e.g. test_portal_hot_keys]
#
# The run gets its own desktop: kwin on a private Wayland socket, the two
# portals, a sound server and a private D-Bus session with the accessibility
# bus, and private HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and
# XDG_RUNTIME_DIR in a temporary folder. Everything it starts runs in a
# process session of its own and is ended by process id when the run ends,
# however it ends. Without kwin or the portals every test is skipped, saying
# what is missing.
#
# Environment (all optional):
#   E2E_ARTEFACTS     folder for logs of failed tests
#                     (default: tests/e2e_portal/artefacts, emptied at each run)
#   E2E_TIMEOUT       limit for the whole run in seconds (default 240)
#   E2E_TEST_TIMEOUT  limit for one test in seconds (default 90)
#
# The last line of output is always "e2e-portal: N passed, M failed"
# (", K skipped" when tests were skipped); the exit status is 0 only when
# nothing failed. The frame around the tests is tests/e2e/frame.sh's.

# Several functions run only from traps, which shellcheck cannot follow.
# shellcheck disable=SC2317
set -u

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SELF="$HERE/$(basename "${BASH_SOURCE[0]}")"
LAYER=e2e-portal
# Our tests, and the display-agnostic parts of the X11 harness they use.
TEST_PYTHONPATH="$HERE:$HERE/../e2e"
# What KDE's portal was asked to open, for the artefacts of a failed run.
KEEP_ON_FAILURE=(opened-urls)
SOCKET=cantorix-portal

# shellcheck source=tests/e2e/frame.sh
source "$HERE/../e2e/frame.sh"
# shellcheck source=scripts/private_desktop.sh
source "$HERE/../../scripts/private_desktop.sh"

# The first of the places Debian's packages put a program in, or nothing.
find_program() {
    local path
    for path in "$@"; do
        [[ -x "$path" ]] && { printf '%s\n' "$path"; return 0; }
    done
    return 1
}

has_bus_name() {
    [[ $(gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
        -m org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null) == "(true,)" ]]
}

portal_offers_shortcuts() {
    gdbus call --session -d org.freedesktop.portal.Desktop -o /org/freedesktop/portal/desktop \
        -m org.freedesktop.DBus.Properties.Get org.freedesktop.portal.GlobalShortcuts version
}

# kwin in its virtual mode with one 1280x1024 output, then KDE's portal and
# xdg-desktop-portal, each started here (not by the bus, whose activation
# lacks their environment) and awaited by its bus name. Exports
# WAYLAND_DISPLAY. Logs go to `dir`.
start_portal_desktop() {
    local dir=$1
    # The installed kwin_wayland carries a file capability this sandbox
    # refuses; a plain copy runs.
    mkdir -p "$dir/bin"
    cp "$KWIN" "$dir/bin/kwin_wayland"
    "$dir/bin/kwin_wayland" --virtual --no-lockscreen --socket "$SOCKET" \
        --width 1280 --height 1024 >"$dir/kwin.log" 2>&1 &
    DESKTOP_PIDS+=($!)
    if ! wait_for 30 sh -c "test -S '$XDG_RUNTIME_DIR/$SOCKET' &&
            gdbus call --session -d org.kde.kglobalaccel -o /kglobalaccel \
            -m org.kde.KGlobalAccel.allComponents"; then
        log "kwin did not start:"; cat "$dir/kwin.log" >&2; return 1
    fi
    export WAYLAND_DISPLAY="$SOCKET"

    # KDE's portal opens System Settings from BindShortcuts (5.27 does at every
    # call); here xdg-open only notes what it was asked to open.
    mkdir -p "$dir/open"
    printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\n' "$E2E_OPENED_URLS" >"$dir/open/xdg-open"
    chmod +x "$dir/open/xdg-open"
    PATH="$dir/open:$PATH" XDG_CURRENT_DESKTOP=KDE QT_QPA_PLATFORM=wayland "$PORTAL_KDE" \
        >"$dir/portal-kde.log" 2>&1 &
    DESKTOP_PIDS+=($!)
    if ! wait_for 20 has_bus_name org.freedesktop.impl.portal.desktop.kde; then
        log "xdg-desktop-portal-kde did not start:"; cat "$dir/portal-kde.log" >&2; return 1
    fi
    XDG_CURRENT_DESKTOP=KDE "$PORTAL" >"$dir/portal.log" 2>&1 &
    DESKTOP_PIDS+=($!)
    if ! wait_for 20 portal_offers_shortcuts; then
        log "xdg-desktop-portal offers no global shortcuts:"; cat "$dir/portal.log" >&2
        return 1
    fi
}

# The portals' desktop, a sound server and the accessibility bus; none when
# their packages are missing, and the tests only say so.
layer_desktop() {
    local desk=$1
    if [[ -z "${E2E_PORTAL_MISSING:-}" ]]; then
        start_portal_desktop "$desk" || return 1
        # A sound server: the player finds a master volume, and sound goes nowhere.
        start_sound_server "$desk" cantorix_null || return 1
        start_accessibility_bus || return 1
        log "desktop ready on WAYLAND_DISPLAY=$WAYLAND_DISPLAY; testing $CANTORIX_BIN"
    fi
}

if [[ "${1:-}" == "--in-session" ]]; then
    shift
    in_session "$@"
    exit $?
fi

take_program "$@"
need_tools 'import dbus, gi; gi.require_version("Atspi", "2.0")' \
    "dbus libglib2.0-bin at-spi2-core python3-pyatspi python3-dbus procps util-linux pulseaudio pulseaudio-utils sox" \
    dbus-run-session dbus-send gdbus setsid timeout ps pulseaudio pactl sox "$PYTHON"
# Without the compositor's and the portals' packages the tests are counted as
# skipped, each saying why; they never pass without having run.
compositor_missing=()
KWIN=$(command -v kwin_wayland) || compositor_missing+=(kwin-wayland)
PORTAL_KDE=$(find_program /usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde \
    /usr/libexec/xdg-desktop-portal-kde /usr/lib/*/libexec/xdg-desktop-portal-kde) ||
    compositor_missing+=(xdg-desktop-portal-kde)
PORTAL=$(find_program /usr/libexec/xdg-desktop-portal /usr/lib/xdg-desktop-portal) ||
    compositor_missing+=(xdg-desktop-portal)
if ((${#compositor_missing[@]})); then
    export E2E_PORTAL_MISSING="${compositor_missing[*]}"
fi
export KWIN PORTAL_KDE PORTAL

prepare_run
export E2E_OPENED_URLS="$WORK/desktop/opened-urls"
isolate XDG_CURRENT_DESKTOP XDG_SESSION_TYPE
run_in_session 240
