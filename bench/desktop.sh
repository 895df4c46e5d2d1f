#!/usr/bin/env bash
# Runs one command on a private desktop of its own and takes the desktop down
# again, however the command ends:
#
#   bench/desktop.sh COMMAND [ARGS...]
#
# The desktop: Xvfb on a free display (-displayfd), openbox, a private D-Bus
# session with the accessibility bus started, and PulseAudio whose default
# sink writes to a pipe (no sound card needed). HOME and the XDG folders are
# private too, in a temporary folder; the command finds the sound server's
# socket in PULSE_SERVER. Everything runs in a process session of its own and
# is ended by process id at the end. The exit status is the command's.

# Some functions run only from traps, which shellcheck cannot follow.
# shellcheck disable=SC2317
set -u

SELF="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")"

log() { printf 'bench: %s\n' "$*" >&2; }

# Poll a command until it succeeds or `seconds` have passed.
wait_for() {
    local seconds=$1; shift
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        ((SECONDS >= deadline)) && return 1
        sleep 0.05
    done
}

# TERM to each process id, up to 3 s for all to end, then KILL the rest.
stop_pids() {
    local pid alive deadline
    (($# == 0)) && return 0
    kill -TERM "$@" 2>/dev/null
    deadline=$((SECONDS + 3))
    while ((SECONDS < deadline)); do
        alive=0
        for pid in "$@"; do kill -0 "$pid" 2>/dev/null && alive=1; done
        ((alive)) || return 0
        sleep 0.05
    done
    kill -KILL "$@" 2>/dev/null
    return 0
}

# ---------------------------------------------------------------------------
# Inside the D-Bus session: the desktop, then the command.
DESKTOP_PIDS=()
stop_desktop() {
    local reversed=() i
    for ((i = ${#DESKTOP_PIDS[@]} - 1; i >= 0; i--)); do reversed+=("${DESKTOP_PIDS[i]}"); done
    stop_pids "${reversed[@]}"
}

in_session() {
    local desk="$BENCH_DESKTOP_DIR" display
    ps -o sid= -p $$ | tr -d ' ' >"$desk/session.sid"
    trap stop_desktop EXIT
    trap 'exit 143' TERM
    trap 'exit 130' INT

    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
        3>"$desk/display" >"$desk/xvfb.log" 2>&1 &
    DESKTOP_PIDS+=($!)
    if ! wait_for 10 test -s "$desk/display"; then
        log "Xvfb did not start:"; cat "$desk/xvfb.log" >&2; return 1
    fi
    display=$(head -n 1 "$desk/display")
    export DISPLAY=":$display"

    openbox --sm-disable >"$desk/openbox.log" 2>&1 &
    DESKTOP_PIDS+=($!)
    if ! wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'; then
        log "openbox did not start:"; cat "$desk/openbox.log" >&2; return 1
    fi

    # Not module-null-sink: it stalls at the start of every stream.
    pulseaudio --daemonize=no --exit-idle-time=-1 --system=false -n \
        -L "module-pipe-sink sink_name=bench_null file=$XDG_RUNTIME_DIR/null.fifo use_system_clock_for_timing=yes" \
        -L module-native-protocol-unix >"$desk/pulseaudio.log" 2>&1 &
    DESKTOP_PIDS+=($!)
    if ! wait_for 10 pactl info; then
        log "pulseaudio did not start:"; cat "$desk/pulseaudio.log" >&2; return 1
    fi
    pactl set-default-sink bench_null
    export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"

    # Qt only talks to an accessibility bus that already runs.
    if ! timeout 10 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress >/dev/null; then
        log "the accessibility bus did not start"; return 1
    fi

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
for tool in Xvfb openbox xprop dbus-run-session dbus-send setsid timeout ps pulseaudio pactl; do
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
