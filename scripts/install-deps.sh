#!/usr/bin/env bash
# Installs the Debian packages Tidymote needs to build, run and test; with "package", also
# what `make package` needs; with "package-check", also what scripts/package-check needs.
# Idempotent: prints nothing and touches nothing when every package is there.
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config make
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins libqt6svg6
  libxcb1-dev libx11-dev libxcb-xtest0-dev libxcb-xinput-dev libxcb-randr0-dev libxcb-screensaver0-dev
  libxcb-xkb-dev
  xvfb xdotool icewm x11-utils x11-xserver-utils imagemagick
  dbus dbus-bin fonts-dejavu-core fonts-cantarell xdg-utils procps
  desktop-file-utils appstream
  libwayland-dev wayland-protocols libxkbcommon-dev qt6-wayland
  sway swayidle wtype grim kwin-wayland libkf5service-bin xwayland mutter
  gnome-shell         # GNOME Shell's own permission dialog, answered in the Wayland tests
  xdg-desktop-portal  # xdg-permission-store, where the shell keeps the answer by app id
  libglib2.0-bin      # gdbus, which takes the test session's shell out of its overview
  clang libclang-rt-14-dev  # libFuzzer, ASan and UBSan for the bus wire client's fuzz run
  qt6-l10n-tools qt6-tools-dev  # lrelease and lupdate, and their CMake functions
  qt6-translations-l10n  # Qt's own texts (dialogs' standard buttons) in the user's language
  fonts-wqy-microhei  # Chinese and Japanese glyphs for the translated windows, in 5 MB
  at-spi2-core python3-pyatspi  # the accessibility bus, and the screen reader's view of it in tests
  gjs                 # runs the GNOME Shell extension's module form against stand-ins
)
case "${1:-}" in
  "") ;;
  package) packages+=(dpkg-dev file rpm) ;;
  package-check) packages+=(dpkg-dev file rpm lintian rpmlint mmdebstrap) ;;
  *) echo "install-deps: unknown group: $1" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]}; run as root or install them" >&2
  exit 1
fi
echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
