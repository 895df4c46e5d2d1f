# shellcheck shell=bash
# A private desktop for programs under test or measurement, sourced by
# tests/e2e/run.sh and bench/desktop.sh: polling and stopping helpers, and
# the pieces of the desktop (an X server with a window manager, a sound server
# with a sink that writes to a pipe, the accessibility bus). Each piece's
# process id goes to DESKTOP_PIDS; stop_desktop ends them newest first.
# The sourcing script defines log().

# Poll a command until it succeeds or `seconds` have passed.
wait_for() {
    local seconds=$1; shift
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        ((SECONDS >= deadline)) && return 1
        sleep 0.05
    done
}

# Send TERM to each process id, wait up to 3 s for all to end, then KILL the rest.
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

DESKTOP_PIDS=()
stop_desktop() {
    local reversed=() i
    for ((i = ${#DESKTOP_PIDS[@]} - 1; i >= 0; i--)); do reversed+=("${DESKTOP_PIDS[i]}"); done
    stop_pids "${reversed[@]}"
}

# Xvfb on a free display, then openbox; exports DISPLAY. Logs go to `dir`.
start_x_desktop() {
    local dir=$1 display
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
        3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    DESKTOP_PIDS+=($!)
    if ! wait_for 10 test -s "$dir/display"; then
        log "Xvfb did not start:"; cat "$dir/xvfb.log" >&2; return 1
    fi
    display=$(head -n 1 "$dir/display")
    export DISPLAY=":$display"

    openbox --sm-disable >"$dir/openbox.log" 2>&1 &
    DESKTOP_PIDS+=($!)
    if ! wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'; then
        log "openbox did not start:"; cat "$dir/openbox.log" >&2; return 1
    fi
}

# PulseAudio with a sink named `sink` that writes to a pipe in
# $XDG_RUNTIME_DIR, made the default. Not module-null-sink: it stalls at the
# start of every stream.
start_sound_server() {
    local dir=$1 sink=$2
    pulseaudio --daemonize=no --exit-idle-time=-1 --system=false -n \
        -L "module-pipe-sink sink_name=$sink file=$XDG_RUNTIME_DIR/null.fifo use_system_clock_for_timing=yes" \
        -L module-native-protocol-unix >"$dir/pulseaudio.log" 2>&1 &
    DESKTOP_PIDS+=($!)
    # Tests end this server on purpose (a sound-server restart); out of the
    # job table, the shell prints no "Killed" notice for it.
    disown "$!"
    if ! wait_for 10 pactl info; then
        log "pulseaudio did not start:"; cat "$dir/pulseaudio.log" >&2; return 1
    fi
    pactl set-default-sink "$sink"
}

# Starts the session's accessibility bus now: Qt only talks to one that runs.
start_accessibility_bus() {
    if ! timeout 10 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress >/dev/null; then
        log "the accessibility bus did not start"; return 1
    fi
}
