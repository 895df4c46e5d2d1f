# shellcheck shell=bash
# A private Wayland desktop for programs under test, sourced by
# tests/e2e_wayland/run.sh: sway on its headless backend with one
# 1280x1024 output, a keyboard on its seat, no X server. The polling and
# stopping helpers, the sound server and the accessibility bus come from
# private_desktop.sh, sourced here; each piece's process id goes to
# DESKTOP_PIDS and stop_desktop ends them newest first.
# The sourcing script defines log().

# shellcheck source=scripts/private_desktop.sh
source "$(dirname "${BASH_SOURCE[0]}")/private_desktop.sh"

# sway refuses to run as root, so it runs as this user, made when missing.
WAYLAND_DESKTOP_USER=${WAYLAND_DESKTOP_USER:-cantorix-wayland}

# The user exists (made as a system user without a home when missing); two
# runs that make it at once both find it afterwards.
ensure_wayland_desktop_user() {
    id -u "$WAYLAND_DESKTOP_USER" >/dev/null 2>&1 && return 0
    if ((EUID != 0)); then
        log "user $WAYLAND_DESKTOP_USER is missing and only root can add it"; return 1
    fi
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
        --user-group "$WAYLAND_DESKTOP_USER" 2>/dev/null
    id -u "$WAYLAND_DESKTOP_USER" >/dev/null 2>&1 || {
        log "could not add the user $WAYLAND_DESKTOP_USER"; return 1
    }
}

# Whether sway in `runtime` has made both of its sockets and reports its
# output; sets SWAY_WAYLAND_SOCKET and SWAY_IPC_SOCKET when it has.
sway_ready() {
    local runtime=$1 path
    SWAY_WAYLAND_SOCKET='' SWAY_IPC_SOCKET=''
    for path in "$runtime"/wayland-*; do
        [[ -S "$path" ]] && SWAY_WAYLAND_SOCKET=$path
    done
    for path in "$runtime"/sway-ipc.*.sock; do
        [[ -S "$path" ]] && SWAY_IPC_SOCKET=$path
    done
    [[ -n "$SWAY_WAYLAND_SOCKET" && -n "$SWAY_IPC_SOCKET" ]] &&
        SWAYSOCK="$SWAY_IPC_SOCKET" swaymsg -t get_outputs 2>/dev/null | grep -qF '"HEADLESS-1"'
}

# sway headless in `dir`, then a keyboard on its seat; exports WAYLAND_DISPLAY
# (the socket's full path, so clients with another XDG_RUNTIME_DIR find it)
# and SWAYSOCK. `dir` and the folders above it must be searchable by others:
# sway's own user keeps its runtime folder and reads its config there.
start_wayland_desktop() {
    local dir=$1 runtime
    ensure_wayland_desktop_user || return 1
    runtime="$dir/sway-runtime"
    mkdir -p "$runtime"
    chown "$WAYLAND_DESKTOP_USER:" "$runtime"
    chmod 700 "$runtime"
    # No Xwayland: nothing under test may end up on an X server unnoticed.
    printf '%s\n' 'output HEADLESS-1 resolution 1280x1024' 'xwayland disable' \
        >"$dir/sway.config"
    chmod 644 "$dir/sway.config"
    if ! setpriv --reuid="$WAYLAND_DESKTOP_USER" --regid="$WAYLAND_DESKTOP_USER" \
        --init-groups test -r "$dir/sway.config"; then
        log "user $WAYLAND_DESKTOP_USER cannot reach $dir: make it and its parents searchable"
        return 1
    fi

    env -i PATH=/usr/bin:/bin HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
        WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=1 WLR_LIBINPUT_NO_DEVICES=1 \
        WLR_RENDERER=pixman \
        setpriv --reuid="$WAYLAND_DESKTOP_USER" --regid="$WAYLAND_DESKTOP_USER" --init-groups \
        sway --config "$dir/sway.config" >"$dir/sway.log" 2>&1 &
    DESKTOP_PIDS+=($!)
    if ! wait_for 10 sway_ready "$runtime"; then
        log "sway did not start:"; cat "$dir/sway.log" >&2; return 1
    fi
    export WAYLAND_DISPLAY="$SWAY_WAYLAND_SOCKET" SWAYSOCK="$SWAY_IPC_SOCKET"

    # A seat without a keyboard sends no keys to anyone, so one virtual
    # keyboard stays for the whole run; each wtype of a test adds its own.
    wtype -s 1100000 >"$dir/wtype.log" 2>&1 &
    DESKTOP_PIDS+=($!)
    if ! wait_for 10 sh -c 'swaymsg -t get_seats | grep -qF "\"type\": \"keyboard\""'; then
        log "no keyboard on sway's seat:"; cat "$dir/wtype.log" >&2; return 1
    fi
}
