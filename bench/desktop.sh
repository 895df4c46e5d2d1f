#!/usr/bin/env bash
# Runs one command on a private desktop of its own and takes the desktop down
# again, however the command ends:
#
#   bench/desktop.sh COMMAND [ARGS...]
#
# The desktop: Xvfb on a free display (-displayfd), openbox, a notification
# area (trayer), a private D-Bus session with the accessibility bus started,
# and PulseAudio whose default sink writes to a pipe (no sound card needed).
# HOME and the XDG folders are private too, in a temporary folder; the command
# finds the sound server's socket in PULSE_SERVER. Everything runs in a
# process session of its own and is ended by process id at the end. The exit
# status is the command's.

# Some functions run only from traps, which shellcheck cannot follow.
# shellcheck disable=SC2317
set -u

SELF="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")"

log() { printf 'bench: %s\n' "$*" >&2; }

# shellcheck source=scripts/private_desktop.sh
source "$(dirname "$SELF")/../scripts/private_desktop.sh"

# ---------------------------------------------------------------------------
# Inside the D-Bus session: the desktop, then the command.
in_session() {
    local desk="$BENCH_DESKTOP_DIR"
    ps -o sid= -p $$ | tr -d ' ' >"$desk/session.sid"
    trap stop_desktop EXIT
    trap 'exit 143' TERM
    trap 'exit 130' INT

    start_x_desktop "$desk" || return 1

    # A notification area: a run sends Cantorix's window to the tray.
    trayer --edge top --align right --widthtype request --height 32 --transparent false \
        --SetDockType true >"$desk/trayer.log" 2>&1 &
    DESKTOP_PIDS+=($!)
    if ! wait_for 10 xdotool search --class '^trayer$'; then
        log "trayer did not start:"; cat "$desk/trayer.log" >&2; return 1
    fi

    start_sound_server "$desk" bench_null || return 1
    export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
    start_accessibility_bus || return 1

    "$@" <&5 >&6 2>&7 5<&- 6>&- 7>&- &
    DESKTOP_PIDS+=($!)
    wait "${DESKTOP_PIDS[-1]}"
}

if [[ "${1:-}" == "--in-session" ]]; then
    shift
    in_session "$@"
    exit $?
fi

# ---------------------------------------------------------------------------
# Outside: private folders, the session, clean-up.
if (($# < 1)); then
    log "usage: $0 COMMAND [ARGS...]"
    exit 2
fi
missing=()
for tool in Xvfb openbox trayer xdotool xprop dbus-run-session dbus-send setsid timeout ps pulseaudio pactl; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if ((${#missing[@]})); then
    log "missing tools: ${missing[*]}"
    exit 2
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/cantorix-bench-desktop.XXXXXX")
RUN_PID=
cleanup() {
    local sid leftovers=()
    [[ -n "$RUN_PID" ]] && stop_pids "$RUN_PID"
    if [[ -s "$WORK/desktop/session.sid" ]]; then
        sid=$(<"$WORK/desktop/session.sid")
        # Whatever still runs in the session: services the bus started, a
        # program the command left behind.
        mapfile -t leftovers < <(ps -e -o pid=,sid= | awk -v s="$sid" '$2 == s { print $1 }')
        stop_pids "${leftovers[@]}"
    fi
    rm -rf -- "$WORK"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

mkdir -p "$WORK"/{home,config,data,cache,runtime,desktop}
chmod 700 "$WORK/runtime"
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" \
    XDG_CACHE_HOME="$WORK/cache" XDG_RUNTIME_DIR="$WORK/runtime" \
    BENCH_DESKTOP_DIR="$WORK/desktop"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS XAUTHORITY SESSION_MANAGER \
    QT_QPA_PLATFORM PULSE_SERVER

# The command keeps our standard streams (5, 6, 7); the bus daemons write to a log.
setsid dbus-run-session -- bash "$SELF" --in-session "$@" \
    5<&0 6>&1 7>&2 </dev/null >>"$WORK/desktop/dbus.log" 2>&1 &
RUN_PID=$!
wait "$RUN_PID"
rc=$?
RUN_PID=
exit "$rc"
