#!/usr/bin/env bash
# Installs a build into a temporary prefix, as `cmake --install` lays it out,
# and checks the result as a desktop (and a reader of manual pages) would see
# it.
#
#   tests/install/check.sh <build-folder>
#
# The last line is "install: N passed, M failed"; the exit status is 0 only
# when nothing failed.
#
# Sourced (tests/package/run.sh does, for the installed package), it only
# defines check and the checks of an installed layout that take its prefix
# (/usr for the package), and runs nothing.

# check <what> <command...>: one check, counted in passed or failed, its
# output shown when it fails.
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
  return 0
}

# ---- Checks of an installed layout, shared with the package's test; each
# takes the prefix the layout was installed under.

# The program, its help and its picture in <prefix>/lib/cantorix, and
# <prefix>/bin/cantorix a link to that program.
program_in_lib_linked_from_bin() {
  local prefix=$1 dir="$1/lib/cantorix"
  [ -x "$dir/cantorix" ] && [ -f "$dir/Help/index.html" ] && [ -f "$dir/background.jpg" ] || {
    ls -lR "$dir" 2>&1 | head -20; return 1; }
  [ -L "$prefix/bin/cantorix" ] &&
    [ "$(readlink -f "$prefix/bin/cantorix")" = "$(readlink -f "$dir")/cantorix" ] || {
    ls -l "$prefix/bin/cantorix" 2>&1; return 1; }
}

entry_is_valid() {
  desktop-file-validate "$1/share/applications/cantorix.desktop"
}

metainfo_is_valid() {
  if ! command -v appstreamcli >/dev/null; then echo "appstreamcli is not installed"; return 1; fi
  appstreamcli validate --no-net "$1/share/metainfo/example.quillmont.cantorix.metainfo.xml"
}

# Whether the MIME database's globs give *.ply the playlist type.
globs_give_ply_its_type() {
  grep -q 'application/x-cantorix-playlist:\*\.ply' "$1/share/mime/globs2"
}

# What the installed program answers to --version; without a display, as the
# answer comes before one is opened.
version_answer() {
  env -u DISPLAY -u WAYLAND_DISPLAY "$1/bin/cantorix" --version
}

# ---- This build's layout under a temporary prefix.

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
  program_in_lib_linked_from_bin "$prefix" || return 1
  # A relative link: the tree still works when moved (as a package's DESTDIR is).
  [[ "$(readlink "$prefix/bin/cantorix")" != /* ]] || return 1
  # The modules it loads from its folder when first needed, as in the build.
  local module
  for module in "$build"/*.so; do
    [ -e "$module" ] || continue
    [ -f "$dir/$(basename "$module")" ] || { echo "$(basename "$module") is not beside the program"; return 1; }
  done
}

mime_package_registers_ply() {
  update-mime-database "$prefix/share/mime" && globs_give_ply_its_type "$prefix"
}

# The MIME types of a file's <mediatype> elements, or of a desktop entry's
# MimeType key, one a line in their order.
metainfo_types() { sed -n 's|.*<mediatype>\(.*\)</mediatype>.*|\1|p' "$1"; }
entry_types() { sed -n 's/^MimeType=//p' "$1" | tr ';' '\n' | sed '/^$/d'; }

metainfo_provides_what_the_entry_opens() {
  diff <(entry_types "$prefix/share/applications/cantorix.desktop") \
    <(metainfo_types "$prefix/share/metainfo/example.quillmont.cantorix.metainfo.xml")
}

# How it reads is checked on the package (tests/package), where man-db is
# installed; lintian reads it too.
manual_page_has_the_version() {
  local page="$prefix/share/man/man1/cantorix.1"
  [ -f "$page" ] || { echo "missing $page"; return 1; }
  grep -q "^\.TH CANTORIX 1 .*\"Cantorix $project_version\"" "$page" || { head -n 5 "$page"; return 1; }
}

# One version everywhere: the program's (from CMake's project()), the
# metainfo's newest release and the Debian package's.
versions_agree() {
  local program metainfo debian
  program=$(version_answer "$prefix") || return 1
  metainfo=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' \
    "$prefix/share/metainfo/example.quillmont.cantorix.metainfo.xml" | head -n 1)
  debian=$(sed -n '1s/^cantorix (\([^)]*\)).*/\1/p' "$source/debian/changelog")
  if [ "$program" != "cantorix $project_version" ] || [ "$metainfo" != "$project_version" ] ||
    [ "$debian" != "$project_version" ]; then
    echo "project $project_version; --version '$program'; metainfo $metainfo; debian/changelog $debian"
    return 1
  fi
}

# Sourced: the checks above are all it brings.
[[ "${BASH_SOURCE[0]}" == "$0" ]] || return 0
set -uo pipefail

build=$(readlink -f -- "${1:?usage: check.sh <build-folder>}")
work=$(mktemp -d "${TMPDIR:-/tmp}/cantorix-install.XXXXXX")
trap 'rm -rf -- "$work"' EXIT
prefix="$work/prefix"
passed=0
failed=0
source=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
project_version=$(sed -n 's/^project(Cantorix VERSION \([^ )]*\).*/\1/p' "$source/CMakeLists.txt")

check "cmake --install into a fresh prefix" cmake --install "$build" --prefix "$prefix"
check "the program, its modules, Help/ and background.jpg in lib/cantorix, linked from bin" \
  program_beside_its_files
check "desktop-file-validate accepts the desktop entry" entry_is_valid "$prefix"
check "the hicolor icons have their sizes, and a scalable one" icons_have_their_sizes
check "the MIME package gives *.ply its type" mime_package_registers_ply
check "appstreamcli accepts the metainfo" metainfo_is_valid "$prefix"
check "the metainfo provides every MIME type the desktop entry opens" \
  metainfo_provides_what_the_entry_opens
check "the manual page is installed with the project's version" manual_page_has_the_version
check "--version, the metainfo and debian/changelog name the project's version" versions_agree

echo "install: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
