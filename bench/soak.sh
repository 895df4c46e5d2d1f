#!/usr/bin/env bash
# Soak of the player looping over short files:
#
#   bench/soak.sh BUILD/cantorix [COUNT]
#
# COUNT item changes (300 by default) with Loop on over 0.2 s tones, on a
# private desktop (bench/desktop.sh). The pause before each item is 1.5 to
# 2.5 s, so 300 changes take about ten minutes. Prints resident memory, open
# file descriptors and threads after every change, the growth from change 50
# to the last, and the verdict (memory under 5 MiB more, no more fds or
# threads); the exit status is 0 when flat.
set -eu
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[[ $# -ge 1 ]] || { echo "usage: $0 BUILD/cantorix [COUNT]" >&2; exit 2; }
exec "$here/desktop.sh" /usr/bin/python3 "$here/soak.py" "$(realpath "$1")" "${2:-300}"
