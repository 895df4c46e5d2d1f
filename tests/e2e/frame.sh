# shellcheck shell=bash
# The frame every end-to-end layer's run.sh shares, sourced by each: the
# program and the tools checked, private folders and a clean environment, the
# run in a process session of its own and a private D-Bus session under a time
# limit, the tests run by the harness's runner (tests/e2e/harness/runner.py)
# on the layer's own test_*.py, whatever is left ended by process id, and the
# last line "<layer>: N passed, M failed" (", K skipped" when tests were
# skipped) that scripts/test reads.
#
# The sourcing script sets, before it sources this file:
#   LAYER            its name in the log and in the last line (e2e, e2e-wayland ...)
#   HERE, SELF       its folder (which holds its test_*.py) and its own path
#   TEST_PYTHONPATH  where Python finds the harness and the layer's own modules
#   KEEP_ON_FAILURE  (optional) files of the desktop folder, besides its logs,
#                    kept with the artefacts of a failed run
# and defines layer_desktop <folder>, which starts the layer's desktop inside
# the D-Bus session (its logs in <folder>). Its steps outside, in order:
# take_program "$@", need_tools, prepare_run, isolate, then run_in_session (or
# run_without_session); anything of its own goes between them.

PYTHON=/usr/bin/python3   # Debian's: the one with pyatspi
[[ -v KEEP_ON_FAILURE ]] || KEEP_ON_FAILURE=()

log() { printf '[%s] %s\n' "$LAYER" "$*" >&2; }

summary() {
    local passed=$1 failed=$2 skipped=$3
    if ((skipped > 0)); then
        printf '%s: %d passed, %d failed, %d skipped\n' "$LAYER" "$passed" "$failed" "$skipped"
    else
        printf '%s: %d passed, %d failed\n' "$LAYER" "$passed" "$failed"
    fi
}

# ---------------------------------------------------------------------------
# Inside the private D-Bus session: the desktop, then the tests.
in_session() {
    local desk="$E2E_DESKTOP_DIR" rc
    exec 1>&5 2>&4 4>&- 5>&-   # ours go to the caller; the bus daemons' to a log
    ps -o sid= -p $$ | tr -d ' ' >"$desk/session.sid"
    trap stop_desktop EXIT
    trap 'exit 143' TERM
    trap 'exit 130' INT

    layer_desktop "$desk" || return 1
    PYTHONPATH="$TEST_PYTHONPATH" PYTHONDONTWRITEBYTECODE=1 \
        "$PYTHON" -m harness.runner --folder "$HERE" "$@" &
    DESKTOP_PIDS+=($!)
    wait "${DESKTOP_PIDS[-1]}"
    rc=$?
    return $rc
}

# ---------------------------------------------------------------------------
# Outside: check the inputs, make the private folders, run, clean up, report.

# The program under test from the first argument as BIN, the test names after
# it as E2E_ARGS; a run without a program fails at once.
take_program() {
    if (($# < 1)); then
        log "usage: $0 <path-to-cantorix> [test names ...]"
        summary 0 1 0
        exit 2
    fi
    BIN=$(readlink -f -- "$1")
    shift
    E2E_ARGS=("$@")
    if [[ ! -f "$BIN" || ! -x "$BIN" ]]; then
        log "not an executable file: $BIN"
        summary 0 1 0
        exit 2
    fi
}

# need_tools <python code> <packages> <tool...>: the run fails at once when a
# tool is missing or Python cannot run the code (the imports the harness
# needs); the message names the packages that bring them.
need_tools() {
    local python_check=$1 packages=$2 tool missing=()
    shift 2
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    done
    if ((${#missing[@]})) || ! "$PYTHON" -c "$python_check" 2>/dev/null; then
        log "missing tools: ${missing[*]:-} (need $packages)"
        summary 0 1 0
        exit 2
    fi
}

cleanup() {
    local sid passed=0 failed=0 skipped=0 leftovers=() kept=() name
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
        for name in "${KEEP_ON_FAILURE[@]}"; do kept+=("$WORK/desktop/$name"); done
        cp -- "$WORK"/desktop/*.log "${kept[@]}" "$E2E_ARTEFACTS/" 2>/dev/null
    fi
    rm -rf -- "$WORK"
    summary "$passed" "$failed" "$skipped"
    if ((failed > 0 || passed + skipped == 0)); then exit 1; fi
    exit 0
}

# The run's temporary folder WORK, ended by cleanup however the run ends; in
# it the private HOME and XDG folders, the tests' scratch folder and the
# desktop's; the variables the harness reads; the artefacts folder.
prepare_run() {
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/cantorix-$LAYER.XXXXXX")
    RESULT_RC=1
    RUN_PID=
    trap cleanup EXIT
    trap 'RESULT_RC=143; exit 143' TERM
    trap 'RESULT_RC=130; exit 130' INT
    trap 'RESULT_RC=129; exit 129' HUP

    mkdir -p "$WORK"/{home,config,data,cache,runtime,tests,desktop}
    chmod 700 "$WORK/runtime"
    export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" \
        XDG_CACHE_HOME="$WORK/cache" XDG_RUNTIME_DIR="$WORK/runtime"
    export CANTORIX_BIN="$BIN" E2E_WORK="$WORK/tests" E2E_RESULT_FILE="$WORK/result" \
        E2E_DESKTOP_DIR="$WORK/desktop"
    if [[ -z "${E2E_ARTEFACTS:-}" ]]; then
        E2E_ARTEFACTS="$HERE/artefacts"
        rm -rf -- "$E2E_ARTEFACTS"
    fi
    mkdir -p "$E2E_ARTEFACTS"
    export E2E_ARTEFACTS
}

# Nothing of the caller's desktop, Python or Qt platform reaches the run
# (nor the variables named), and nothing reads the caller's terminal.
# shellcheck disable=SC2120  # the X11 layer names none
isolate() {
    unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS XAUTHORITY SESSION_MANAGER \
        PYTHONHOME PYTHONPATH QT_QPA_PLATFORM "$@"
    exec </dev/null
}

# Waits for the run just started in the background and ends the script with
# its status; cleanup reports.
await_run() {
    local limit=$1
    RUN_PID=$!
    wait "$RUN_PID"
    RESULT_RC=$?
    RUN_PID=
    if ((RESULT_RC == 124 || RESULT_RC == 137)); then
        log "the run was stopped after $limit s"
    fi
    exit "$RESULT_RC"
}

# run_in_session <default limit>: the desktop and the tests (this script again,
# with --in-session) in a process session and a private D-Bus session of their
# own, limited to E2E_TIMEOUT seconds or the default.
run_in_session() {
    local limit=${E2E_TIMEOUT:-$1}
    timeout --kill-after=5 "$limit" \
        setsid dbus-run-session -- bash "$SELF" --in-session "${E2E_ARGS[@]}" \
        4>&2 5>&1 >>"$WORK/desktop/dbus.log" 2>&1 &
    await_run "$limit"
}

# run_without_session <default limit>: the tests alone, with no desktop, as
# when a layer's desktop cannot be had and its tests only report why they
# are skipped.
run_without_session() {
    local limit=${E2E_TIMEOUT:-$1}
    timeout --kill-after=5 "$limit" setsid env PYTHONPATH="$TEST_PYTHONPATH" \
        PYTHONDONTWRITEBYTECODE=1 "$PYTHON" -m harness.runner --folder "$HERE" "${E2E_ARGS[@]}" &
    await_run "$limit"
}
