#!/usr/bin/env bash
# The Debian package as a user of the machine meets it: built by
# scripts/package (lintian clean), installed with apt-get, the installed
# /usr/bin/cantorix started on a private desktop (Xvfb, openbox, trayer,
# PulseAudio, a D-Bus session) where it shows its window and its tray icon and
# plays a file, then removed and purged, after which nothing of it is left
# under /usr and the user's files are as they were.
#
#   tests/package/run.sh
#
# Needs root, or sudo without a password, for apt-get. The machine is left as
# it was found: the package is purged again however the run ends, and a
# machine that already has the package installed is not touched (the run
# fails and says so). Skipped only where dpkg-buildpackage cannot be had.
#
# The last line is "package: N passed, M failed" (", 1 skipped" when
# skipped); the exit status is 0 only when nothing failed. The checks it
# shares with tests/install/check.sh (check itself, and those of the installed
# layout, here under /usr) are that script's, sourced.

# Several functions run only from traps, which shellcheck cannot follow.
# shellcheck disable=SC2317
set -uo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SELF="$HERE/$(basename "${BASH_SOURCE[0]}")"
ROOT=$(cd "$HERE/../.." && pwd)

log() { printf '[package] %s\n' "$*" >&2; }

# shellcheck source=scripts/private_desktop.sh
source "$ROOT/scripts/private_desktop.sh"
# shellcheck source=tests/install/check.sh
source "$ROOT/tests/install/check.sh"

passed=0
failed=0

# ---------------------------------------------------------------------------
# Inside a private D-Bus session and process session: the desktop, the
# installed program on it, and the checks of what it shows and plays. The
# counts go to $PKG_WORK/session.result.

program_windows() {
    # "<id> <width> <height>" of each mapped window of the program.
    local id
    for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
        # shellcheck disable=SC2153
        echo "$id $WIDTH $HEIGHT"
    done
}

# The main window: a mapped window of the program larger than an icon.
window_shown() {
    program_windows "$1" | awk '$2 > 64 && $3 > 64 { found = 1 } END { exit !found }'
}

# The tray icon: a small mapped window of the program, inside the tray host.
tray_icon_shown() {
    program_windows "$1" | awk '$2 <= 64 && $3 <= 64 { found = 1 } END { exit !found }'
}

# A stream of the program's that the sound server plays (not corked).
playing_to_sound_server() {
    pactl list sink-inputs | awk '
        /^Sink Input #/ { corked = ""; binary = "" }
        /Corked:/ { corked = $2 }
        /application.process.binary = "cantorix"/ { binary = 1 }
        binary && corked == "no" { found = 1 }
        END { exit !found }'
}

play_through_mpris() {
    dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.cantorix \
        /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Player.Play
}

# Play as the desktop's media key does, once the player is on the bus, and
# hear it on the sound server.
plays() {
    wait_for 20 play_through_mpris || { echo "no answer to Play over MPRIS"; return 1; }
    wait_for 30 playing_to_sound_server || { pactl list sink-inputs; return 1; }
}

usage_error() {
    local status=0 out
    out=$(env QT_QPA_PLATFORM=xcb timeout 30 /usr/bin/cantorix --no-such-option 2>&1) || status=$?
    if ((status != 2)) || [[ "$out" != *"Unknown option 'no-such-option'"* ]]; then
        echo "status $status: $out"
        return 1
    fi
}

stop_program() {
    local pid=$1
    kill -TERM "$pid" 2>/dev/null || return 1
    local deadline=$((SECONDS + 15))
    while kill -0 "$pid" 2>/dev/null; do
        ((SECONDS >= deadline)) && return 1
        sleep 0.1
    done
}

in_session() {
    local desk="$PKG_WORK/desktop" pid
    exec 1>&5 2>&4 4>&- 5>&-   # ours go to the caller; the bus daemons' to a log
    ps -o sid= -p $$ | tr -d ' ' >"$PKG_WORK/session.sid"
    # A run cut short (a desktop that did not start, a signal) counts as one
    # more failure.
    SESSION_COMPLETE=0
    trap 'stop_desktop; ((SESSION_COMPLETE)) || failed=$((failed + 1))
          echo "$passed $failed" >"$PKG_WORK/session.result"' EXIT
    trap 'exit 143' TERM

    start_x_desktop "$desk" || return 1
    trayer --edge top --align right --widthtype request --height 32 --transparent false \
        --SetDockType true >"$desk/trayer.log" 2>&1 &
    DESKTOP_PIDS+=($!)
    if ! wait_for 10 xdotool search --class '^trayer$'; then
        log "trayer did not start:"; cat "$desk/trayer.log" >&2
        return 1
    fi
    start_sound_server "$desk" cantorix_null || return 1
    export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"

    check "an unknown option is a usage error (status 2) on the desktop too" usage_error

    # The playlist is named like an option, and reached through "--".
    (cd "$(dirname "$PKG_PLAYLIST")" &&
        exec env QT_QPA_PLATFORM=xcb /usr/bin/cantorix -- "$(basename "$PKG_PLAYLIST")") \
        >"$desk/cantorix.log" 2>&1 &
    pid=$!
    DESKTOP_PIDS+=("$pid")
    check "/usr/bin/cantorix -- --Tones.ply shows its window" wait_for 30 window_shown "$pid"
    check "it plays the playlist's file to the sound server (Play through MPRIS)" plays
    # A run that starts sends the window to the notification area.
    check "its icon is in the notification area while it plays" wait_for 30 tray_icon_shown "$pid"
    check "it ends on SIGTERM" stop_program "$pid"
    # shellcheck disable=SC2034  # read by the EXIT trap
    SESSION_COMPLETE=1
    if ((failed > 0)); then
        log "the program's output:"; sed 's/^/    /' "$desk/cantorix.log" >&2
    fi
}

if [[ "${1:-}" == "--in-session" ]]; then
    in_session
    exit 0
fi

# ---------------------------------------------------------------------------
# Outside: build, install, run, remove; and leave the machine as it was.
started=$SECONDS
summary() {
    if (($# > 0)); then
        echo "package: $passed passed, $failed failed, $1 skipped"
    else
        echo "package: $passed passed, $failed failed"
    fi
}

as_root() {
    if [[ "$(id -u)" -eq 0 ]]; then "$@"; else sudo -n "$@"; fi
}
# Waits for the package system's lock when another apt or dpkg holds it.
APT=(apt-get -y -q -o DPkg::Lock::Timeout=600)

installed() {
    dpkg-query -W -f='${Status}' cantorix 2>/dev/null | grep -q 'install ok installed'
}
# Whether dpkg knows the package at all, in any state (half-installed,
# configuration files left …).
known() {
    dpkg-query -W cantorix >/dev/null 2>&1
}

# The package tools and the test desktop, from the project's lists (nothing
# to do after scripts/test's own install); skipped only where there is no way
# to have dpkg-buildpackage.
if command -v apt-get >/dev/null; then
    # shellcheck source=scripts/deps.sh
    source "$ROOT/scripts/deps.sh"
    cantorix_install_packages "${CANTORIX_PACKAGE_PACKAGES[@]}" "${CANTORIX_TEST_PACKAGES[@]}" ||
        log "could not install the packages the test needs"
fi
if ! command -v dpkg-buildpackage >/dev/null; then
    log "skipped: dpkg-buildpackage is missing (a Debian system with dpkg-dev can build the package)"
    summary 1
    exit 0
fi
if [[ "$(id -u)" -ne 0 ]] && ! sudo -n true 2>/dev/null; then
    log "installing a package needs root or sudo without a password"
    failed=1; summary; exit 1
fi
if known; then
    log "cantorix $(dpkg-query -W -f='${Version} (${Status})' cantorix) is on this machine;" \
        "the test would replace and remove it: remove it first (apt-get purge cantorix)"
    failed=1; summary; exit 1
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/cantorix-package.XXXXXX")
chmod 755 "$WORK"   # the desktop's programs and apt's sandbox read in it
HAD_PROGRAM_DIR=0
[[ -e /usr/lib/cantorix ]] && HAD_PROGRAM_DIR=1
RUN_PID=

cleanup() {
    local sid leftovers=()
    [[ -n "$RUN_PID" ]] && stop_pids "$RUN_PID"
    if [[ -s "$WORK/session.sid" ]]; then
        sid=$(<"$WORK/session.sid")
        mapfile -t leftovers < <(ps -e -o pid=,sid= | awk -v s="$sid" '$2 == s { print $1 }')
        stop_pids "${leftovers[@]}"
    fi
    # The machine as it was found: no cantorix package.
    if known; then
        log "purging the package the run installed"
        as_root "${APT[@]}" purge cantorix >"$WORK/cleanup-purge.log" 2>&1 ||
            cat "$WORK/cleanup-purge.log" >&2
    fi
    rm -rf -- "$WORK"
    log "took $((SECONDS - started)) s"
    summary
    ((failed == 0))
    exit $?
}
trap cleanup EXIT
# A run cut short has failed, whatever it had seen so far.
trap 'failed=$((failed + 1)); exit 143' TERM
trap 'failed=$((failed + 1)); exit 130' INT
trap 'failed=$((failed + 1)); exit 129' HUP

# 1. The package.
log "building the package with scripts/package"
if ! "$ROOT/scripts/package" >"$WORK/package.log" 2>&1; then
    echo "FAILED: scripts/package builds the package, lintian clean"
    sed 's/^/    /' "$WORK/package.log" | tail -n 80
    failed=$((failed + 1))
    exit 1
fi
DEB=$(tail -n 1 "$WORK/package.log")
passed=$((passed + 1))
echo "ok: scripts/package builds the package, lintian clean ($(basename "$DEB"))"
sed -n '/^\[package\] lintian$/,$p' "$WORK/package.log" | sed 's/^/    /'

# 2. Installed as the README says.
install_package() {
    cd "$(dirname "$DEB")" && as_root "${APT[@]}" install "./$(basename "$DEB")"
}
check "apt-get install ./$(basename "$DEB")" install_package
if ! installed; then
    exit 1
fi
# The way of an upgrade: the package unpacked over an installed copy.
reinstall_package() {
    cd "$(dirname "$DEB")" && as_root "${APT[@]}" install --reinstall "./$(basename "$DEB")" &&
        dpkg --verify cantorix
}
check "apt-get install --reinstall over the installed package" reinstall_package
dpkg -L cantorix | sort >"$WORK/files"

version_is_the_packages() {
    local want out
    want="cantorix $(dpkg-query -W -f='${Version}' cantorix)"
    out=$(version_answer /usr) || return 1
    [[ "$out" == "$want" ]] || { echo "--version said '$out', the package is '$want'"; return 1; }
    env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/cantorix --help | grep -q '^Usage: cantorix '
}
desktop_files_valid() {
    entry_is_valid /usr && metainfo_is_valid /usr
}
manual_page_reads() {
    [[ -f /usr/share/man/man1/cantorix.1.gz ]] || { echo "no cantorix.1.gz"; return 1; }
    local warnings
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l /usr/share/man/man1/cantorix.1.gz 2>&1 >/dev/null)
    [[ -z "$warnings" ]] || { echo "$warnings"; return 1; }
}
desktop_caches_know_it() {
    # The triggers of shared-mime-info, desktop-file-utils and the icon cache
    # ran for the package's files.
    globs_give_ply_its_type /usr &&
        grep -q '^application/x-cantorix-playlist=.*cantorix\.desktop' \
            /usr/share/applications/mimeinfo.cache
}
check "the program in /usr/lib/cantorix with its help and picture, linked from /usr/bin" \
    program_in_lib_linked_from_bin /usr
check "--version and --help answer without a display; the version is the package's" \
    version_is_the_packages
check "desktop-file-validate and appstreamcli accept the installed entry and metainfo" \
    desktop_files_valid
check "the manual page is installed compressed and reads without warnings" manual_page_reads
check "the desktop's MIME and desktop-entry caches name the playlist type and the entry" \
    desktop_caches_know_it

# 3. The installed program on a private desktop, as one user: a playlist of
# the user's with one short tone (named like an option), and an entry an
# earlier start from a build tree left in the user's applications folder.
mkdir -p "$WORK"/{home/Music,config,data/applications,state,cache,runtime,desktop}
chmod 700 "$WORK/runtime"
sox -q -n -r 44100 -c 2 -b 16 "$WORK/home/Music/Tone.wav" synth 4 sine 440
printf '%s\r\n' "$WORK/home/Music/Tone.wav" >"$WORK/home/Music/--Tones.ply"
cat >"$WORK/data/applications/cantorix.desktop" <<EOF
# Written by the player at every start. Without the X-Cantorix-Generated
# key the player leaves this file alone.
[Desktop Entry]
Type=Application
Name=Cantorix
Exec=$ROOT/build/cantorix %F
MimeType=application/x-cantorix-playlist;
X-Cantorix-Generated=true
EOF
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" \
    XDG_STATE_HOME="$WORK/state" XDG_CACHE_HOME="$WORK/cache" XDG_RUNTIME_DIR="$WORK/runtime" \
    XDG_DATA_DIRS=/usr/share PKG_WORK="$WORK" PKG_PLAYLIST="$WORK/home/Music/--Tones.ply"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS XAUTHORITY SESSION_MANAGER \
    QT_QPA_PLATFORM CANTORIX_AUDIO_SINK CANTORIX_CD_DEVICE

timeout --kill-after=5 300 setsid dbus-run-session -- bash "$SELF" --in-session \
    4>&2 5>&1 </dev/null >>"$WORK/desktop/dbus.log" 2>&1 &
RUN_PID=$!
wait "$RUN_PID"
RUN_PID=
if [[ -s "$WORK/session.result" ]]; then
    read -r p f <"$WORK/session.result"
    passed=$((passed + p)); failed=$((failed + f))
else
    echo "FAILED: the private desktop's run did not finish"
    failed=$((failed + 1))
fi

leaves_the_entry_to_the_package() {
    if [[ -e "$XDG_DATA_HOME/applications/cantorix.desktop" ]]; then
        echo "the user's applications folder still has cantorix.desktop:"
        cat "$XDG_DATA_HOME/applications/cantorix.desktop"
        return 1
    fi
    # The registry's keys are written as before, for the installed program.
    grep -qiF '[HKEY_CLASSES_ROOT\.ply]' "$XDG_DATA_HOME/cantorix/registry/HKEY_CLASSES_ROOT.reg" &&
        grep -qF '@="/usr/lib/cantorix/cantorix \"%1\""' \
            "$XDG_DATA_HOME/cantorix/registry/HKEY_CLASSES_ROOT.reg"
}
check "the installed program removes the build tree's entry of the user's, writes none, and still registers .ply" \
    leaves_the_entry_to_the_package
check "dpkg --verify: running it changed none of the package's files" dpkg --verify cantorix

# The user's files: the playlist, the settings and everything else the
# program wrote for the user.
user_files() {
    (cd "$WORK" && find home config data state -type f -print0 | sort -z | xargs -0 sha256sum)
}
user_files >"$WORK/user-files.before"

# 4. Removed, then purged.
# The package has no configuration files, so dpkg forgets it at the removal
# already, and apt-get then no longer knows the name to purge.
purge_package() {
    if known; then
        as_root "${APT[@]}" purge cantorix
    else
        echo "dpkg forgot the package at its removal: nothing to purge" >&2
    fi
}
check "apt-get remove cantorix" as_root "${APT[@]}" remove cantorix
check "apt-get purge cantorix" purge_package

nothing_left() {
    local path owners left=0
    if known; then echo "dpkg still knows cantorix: $(dpkg-query -W -f='${Status}' cantorix)"; return 1; fi
    while IFS= read -r path; do
        [[ -z "$path" || "$path" == /. ]] && continue
        [[ -e "$path" || -L "$path" ]] || continue
        # A folder stays when other packages share it (/usr/share/applications
        # …) or it holds others' files; every file of ours is checked itself.
        if [[ -d "$path" && ! -L "$path" ]]; then
            owners=$(dpkg-query -S "$path" 2>/dev/null)
            [[ -n "$owners" || -n "$(ls -A "$path")" ]] && continue
        fi
        echo "left: $path"
        left=1
    done <"$WORK/files"
    if ((HAD_PROGRAM_DIR == 0)) && [[ -e /usr/lib/cantorix ]]; then
        echo "left: /usr/lib/cantorix"; left=1
    fi
    ((left == 0))
}
caches_forget_it() {
    ! grep -q 'cantorix' /usr/share/applications/mimeinfo.cache &&
        ! grep -q 'application/x-cantorix-playlist' /usr/share/mime/globs2
}
user_files_untouched() {
    user_files >"$WORK/user-files.after"
    diff "$WORK/user-files.before" "$WORK/user-files.after" &&
        grep -q 'home/Music/--Tones.ply' "$WORK/user-files.after" &&
        grep -q 'config/cantorix/' "$WORK/user-files.after"
}
check "nothing of the package is left under /usr" nothing_left
check "the desktop's caches no longer name the player" caches_forget_it
check "the user's playlist and settings are untouched" user_files_untouched
