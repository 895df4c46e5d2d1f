#!/usr/bin/env bash
# Starts that hang: opens and plays a short tone of every type the player
# plays, over and over, on a private desktop with its own sound server:
#
#   bench/open_loop.sh BUILD_DIR [ROUNDS] [--load]
#
# ROUNDS (100 by default) times every type; --load keeps both cores and the
# disk busy with stress-ng meanwhile, as the soak does. Prints each open that
# took over 1.5 s or failed and, for an open still running after 3 s, where
# the process's threads waited (gdb, kept in the work folder it names).
# Exit status 0 when every open was quick and succeeded.
set -eu
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[[ $# -ge 1 ]] || { echo "usage: $0 BUILD_DIR [ROUNDS] [--load]" >&2; exit 2; }
program="$(realpath "$1")/bench/open_loop/open_loop"
shift
rounds=100
if [[ $# -ge 1 && "$1" != --load ]]; then
  rounds=$1
  shift
fi
[[ -x "$program" ]] || { echo "open_loop: $program is not built" >&2; exit 2; }
# shellcheck source=scripts/deps.sh
source "$here/../scripts/deps.sh"
cantorix_install_packages "${CANTORIX_BENCH_PACKAGES[@]}" gdb

work=$(mktemp -d "${TMPDIR:-/tmp}/open_loop.XXXXXX")
echo "open_loop: work folder $work"
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$here" /usr/bin/python3 -c \
  'import sys, soak_media; soak_media.make_every_type(sys.argv[1], 0.5)' "$work/media"
load=()
if [[ "${1:-}" == --load ]]; then
  # The soak's own load, so the two are measured alike.
  mapfile -t load < <(PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$here" /usr/bin/python3 -c \
    'import soak; print("\n".join(soak.STRESS))')
  echo "open_loop: under load: ${load[*]}"
fi
# shellcheck disable=SC2016
exec "$here/desktop.sh" /bin/bash -c '
  program=$1 rounds=$2 work=$3; shift 3
  if [[ $# -gt 0 ]]; then setsid "$@" >/dev/null 2>&1 & load=$!; fi
  status=0
  "$program" "$rounds" --dumps "$work" "$work"/media/tone.* || status=$?
  if [[ -n "${load:-}" ]]; then kill -- -"$load" 2>/dev/null || true; wait "$load" 2>/dev/null || true; fi
  exit "$status"' open_loop "$program" "$rounds" "$work" "${load[@]}"
