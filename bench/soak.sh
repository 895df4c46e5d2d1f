#!/usr/bin/env bash
# Soak of the player looping over one short tone of every type it plays and
# two tracks of an audio CD image:
#
#   bench/soak.sh BUILD/cantorix [COUNT] [--load]
#
# COUNT item changes (2,000 by default) with Loop on, on a private desktop
# (bench/desktop.sh); --load keeps both cores and the disk busy with stress-ng
# meanwhile. The pause before each file is 1.5 to 2.5 s, so 2,000 changes take
# over an hour. Prints the changes by type, failures, hangs, and resident
# memory, open descriptors and threads at the start, after change 100 and at
# the end; the exit status is 0 when the goals are met (no failure or hang,
# memory at most 5 MiB more than after change 100, as many descriptors and
# threads).
set -eu
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[[ $# -ge 1 ]] || { echo "usage: $0 BUILD/cantorix [COUNT] [--load]" >&2; exit 2; }
binary="$(realpath "$1")"
shift
count=2000
if [[ $# -ge 1 && "$1" != --load ]]; then
  count=$1
  shift
fi
# shellcheck source=scripts/deps.sh
source "$here/../scripts/deps.sh"
cantorix_install_packages "${CANTORIX_BENCH_PACKAGES[@]}"
PYTHONDONTWRITEBYTECODE=1 exec "$here/desktop.sh" /usr/bin/python3 "$here/soak.py" "$binary" "$count" "$@"
