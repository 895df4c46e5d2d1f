# Debian packages the project needs, and a function that installs the missing
# ones. Sourced by scripts/run, scripts/test, scripts/package, tests/package
# and bench/.

# Building and running the player. The GStreamer plugin packages decode
# every type the player takes: base (Vorbis, Opus, Ogg), good (FLAC, WavPack,
# MP4/M4A, WAV, AIFF, AU), bad and libav (AAC, WMA), ugly (MP2/MP3).
CANTORIX_RUN_PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-wayland libgl-dev
  fonts-dejavu-core qt6-translations-l10n
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav timgm6mb-soundfont glib-networking
  libpulse-dev libasound2-dev libcdio-dev libexpat1-dev libxcb1-dev libxcb-xtest0-dev libice-dev
  shared-mime-info desktop-file-utils
)

# Every test layer: the unit test frameworks and the desktop stack the
# end-to-end tests drive the program in.
CANTORIX_TEST_PACKAGES=(
  "${CANTORIX_RUN_PACKAGES[@]}"
  libgtest-dev libgmock-dev librapidcheck-dev ccache
  xvfb xauth openbox xdotool x11-utils imagemagick
  dbus dbus-x11 at-spi2-core python3 python3-pyatspi procps util-linux coreutils
  pulseaudio pulseaudio-utils gstreamer1.0-tools sox libsox-fmt-mp3 lame
  trayer playerctl xdg-utils x11-xserver-utils libglib2.0-bin appstream qt6-gtk-platformtheme
  clang libclang-rt-dev
  python3-gi gir1.2-totemplparser-1.0
  libsm-dev libice-dev
  sway wtype grim libwayland-dev passwd
  icecast2 openssl
  pipewire pipewire-pulse wireplumber
  kwin-wayland xdg-desktop-portal-kde xdg-desktop-portal qtwayland5 python3-dbus
)

# The benchmarks (bench/): the same private desktop, Audacious to compare
# with, stress-ng for the soak under load and heaptrack for heap profiles.
CANTORIX_BENCH_PACKAGES=(
  "${CANTORIX_RUN_PACKAGES[@]}"
  xvfb xauth openbox trayer xdotool x11-utils dbus dbus-x11 at-spi2-core python3 python3-pyatspi
  procps util-linux coreutils pulseaudio pulseaudio-utils gstreamer1.0-tools sox
  libsox-fmt-mp3 lame stress-ng heaptrack gstreamer1.0-plugins-base-apps
)

# Building the Debian package (scripts/package) and checking it: debhelper
# and dpkg-buildpackage, lintian, and the validators of the desktop files.
CANTORIX_PACKAGE_PACKAGES=(
  "${CANTORIX_RUN_PACKAGES[@]}"
  build-essential dpkg-dev debhelper fakeroot lintian appstream
)

# Installs the packages that are not installed yet; needs root (or sudo) only
# when something is missing.
cantorix_install_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  echo "Installing Debian packages: ${missing[*]}" >&2
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "These packages are missing and this user cannot install them: ${missing[*]}" >&2
      return 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q >/dev/null || return 1
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null || return 1
}
