#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need; skips what is there.
set -euo pipefail
# The desktop files: rsvg-convert draws the icons, cpack finds the programs to package with
# file; the rest check the files and the installed document type.
# The metainfo's screenshots are taken from the real program with imagemagick's import.
desktop_packages=(librsvg2-bin file desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl
                  imagemagick)
# The export tests read the Markdown back with a GFM reader.
export_packages=(cmark-gfm)
# The reminder tests show notifications through a real service on a bus of their own.
notify_packages=(dbus dunst libnotify-bin)
# The print tests read the PDFs back and render their pages.
print_packages=(poppler-utils)
# The platform waits for a resetting X server through libxcb before Qt connects.
xcb_packages=(libxcb1-dev)
# A window manager for the test that brings a running copy forward out of being minimized.
wm_packages=(openbox)
# The exchange tests read the exported cards back with an independent vCard reader.
vcard_packages=(python3-vobject)
# The package test checks the Debian package with lintian.
package_packages=(lintian)
# The accessibility test reads the program's AT-SPI tree over a session bus.
a11y_packages=(at-spi2-core python3-pyatspi dbus)
# Qt Linguist's lrelease (and its CMake package) builds the translations; Qt's own catalogues translate its dialogs;
# locales lets a test start the program under a German locale.
translation_packages=(qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n locales)
# Spelling is checked through Hunspell with the system's dictionaries (the tests use en_US too).
spell_packages=(libhunspell-dev hunspell-en-us)
# Server sync builds on libcurl, libxml2 and libsecret; its tests run Radicale, openssl, curl and gnome-keyring on a bus.
sync_packages=(libcurl4-openssl-dev libxml2-dev libsecret-1-dev radicale openssl curl gnome-keyring dbus)
# The screen latency tool types into the running program and watches the screen through X's test and damage extensions.
latency_packages=(libx11-dev libxdamage-dev libxtst-dev x11-utils)
# libical reads and writes the to-do lists' iCalendar files.
packages=(build-essential cmake ninja-build qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev
          libxkbcommon-dev libgtest-dev googletest libbenchmark-dev xvfb xdotool x11-apps
          fonts-dejavu-core pkg-config libical-dev)
missing=()
for p in "${packages[@]}" "${desktop_packages[@]}" "${export_packages[@]}" "${notify_packages[@]}" "${print_packages[@]}" "${xcb_packages[@]}" "${wm_packages[@]}" "${vcard_packages[@]}" "${package_packages[@]}" "${a11y_packages[@]}" "${translation_packages[@]}" "${spell_packages[@]}" "${sync_packages[@]}" "${latency_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then sudo_cmd=(); else sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
