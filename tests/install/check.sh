#!/usr/bin/env bash
# Installs a build into a temporary prefix, as `cmake --install` lays it out,
# and checks the result as a desktop would see it.
#
#   tests/install/check.sh <build-folder>
#
# The last line is "install: N passed, M failed"; the exit status is 0 only
# when nothing failed.
set -uo pipefail

build=$(readlink -f -- "${1:?usage: check.sh <build-folder>}")
work=$(mktemp -d "${TMPDIR:-/tmp}/cantorix-install.XXXXXX")
trap 'rm -rf -- "$work"' EXIT
prefix="$work/prefix"
passed=0
failed=0

check() {
  local what=$1; shift
  local out
  if out=$("$@" 2>&1); then
    passed=$((passed + 1))
    echo "ok: $what"
  else
    failed=$((failed + 1))
    echo "FAILED: $what"
    [ -n "$out" ] && sed 's/^/    /' <<<"$out"
  fi
}

# One PNG's width and height from its header.
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4 "x" $5*16777216 + $6*65536 + $7*256 + $8 }'
}

icons_have_their_sizes() {
  local size file
  for size in 16 22 24 32 48 64 128 256; do
    file="$prefix/share/icons/hicolor/${size}x${size}/apps/cantorix.png"
    [ -f "$file" ] || { echo "missing $file"; return 1; }
    [ "$(png_size "$file")" = "${size}x${size}" ] || { echo "$file is $(png_size "$file")"; return 1; }
  done
  grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/cantorix.svg"
}

program_beside_its_files() {
  local dir="$prefix/lib/cantorix"
  [ -x "$dir/cantorix" ] && [ -f "$dir/Help/index.html" ] && [ -f "$dir/background.jpg" ] || {
    ls -lR "$prefix/lib" 2>&1 | head -20; return 1; }
  [ -L "$prefix/bin/cantorix" ] && [ "$(readlink -f "$prefix/bin/cantorix")" = "$(readlink -f "$dir/cantorix")" ] || {
    ls -l "$prefix/bin"; return 1; }
  # A relative link: the tree still works when moved (as a package's DESTDIR is).
  [[ "$(readlink "$prefix/bin/cantorix")" != /* ]]
}

mime_package_registers_ply() {
  update-mime-database "$prefix/share/mime" &&
    grep -q 'application/x-cantorix-playlist:\*\.ply' "$prefix/share/mime/globs2"
}

metainfo_is_valid() {
  if ! command -v appstreamcli >/dev/null; then echo "appstreamcli is not installed"; return 1; fi
  appstreamcli validate --no-net "$prefix/share/metainfo/example.quillmont.cantorix.metainfo.xml"
}

check "cmake --install into a fresh prefix" cmake --install "$build" --prefix "$prefix"
check "the program, Help/ and background.jpg in lib/cantorix, linked from bin" program_beside_its_files
check "desktop-file-validate accepts the desktop entry" \
  desktop-file-validate "$prefix/share/applications/cantorix.desktop"
check "the hicolor icons have their sizes, and a scalable one" icons_have_their_sizes
check "the MIME package gives *.ply its type" mime_package_registers_ply
check "appstreamcli accepts the metainfo" metainfo_is_valid

echo "install: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
