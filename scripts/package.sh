#!/usr/bin/env bash
# Builds the .deb in a configured and built tree and checks it:
#   scripts/package.sh [build-dir]
# The package must hold the programs, their share folder, the desktop file,
# the AppStream metainfo, the icons, the manual pages, the bash completion,
# the copyright file and the firewall rules, and must depend on the Qt 6 and
# SQLite runtime packages. appstreamcli (package appstream) must find the
# metainfo valid, and lintian, where installed, must report no error or
# warning beyond the findings the package overrides.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/wireless-device-manager_*.deb | head -n 1)
echo "package: $deb"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
missing=0
for file in ./usr/bin/Application ./usr/bin/devicectl \
  ./usr/share/Application/libHostNics.so ./usr/share/Application/service/FileServer \
  ./usr/share/Application/Setting.ini ./usr/share/Application/Skin/main_bk.jpg \
  ./usr/share/Application/Languages/Language.ini \
  ./usr/share/applications/wireless-device-manager.desktop \
  ./usr/share/metainfo/org.example.wireless_device_manager.metainfo.xml \
  ./usr/share/bash-completion/completions/devicectl \
  ./usr/share/doc/wireless-device-manager/copyright \
  ./usr/share/icons/hicolor/16x16/apps/wireless-device-manager.png \
  ./usr/share/icons/hicolor/256x256/apps/wireless-device-manager.png \
  ./usr/share/icons/hicolor/scalable/apps/wireless-device-manager.svg \
  ./usr/share/man/man1/devicectl.1.gz ./usr/share/man/man1/Application.1.gz \
  ./usr/lib/firewalld/services/wireless-device-manager.xml \
  ./etc/ufw/applications.d/wireless-device-manager \
  ./usr/share/doc/wireless-device-manager/changelog.gz; do
  if ! grep -qxF "$file" <<<"$contents"; then
    echo "package: $file is missing" >&2
    missing=1
  fi
done
if grep -E '/(devsim|test_|bench_|skin_generator|gui_screenshots)' <<<"$contents"; then
  echo "package: holds the simulator, tests, benchmarks or tools" >&2
  missing=1
fi

depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
for package in libqt6widgets6 libqt6gui6 libqt6core6 libsqlite3-0; do
  grep -qw "$package" <<<"$depends" || { echo "package: no dependency on $package" >&2; missing=1; }
done
recommends=$(dpkg-deb -f "$deb" Recommends)
for package in libcap2-bin qt6-translations-l10n; do
  grep -qw "$package" <<<"$recommends" || { echo "package: $package is not recommended" >&2; missing=1; }
done
dpkg-deb -I "$deb" postinst | grep -q 'setcap cap_net_bind_service=+ep' ||
  { echo "package: postinst does not give FileServer cap_net_bind_service" >&2; missing=1; }
[ $missing -eq 0 ] || exit 1

# The metainfo as the package holds it; the screenshots' addresses are not
# fetched.
metainfo=$(mktemp --suffix=.metainfo.xml)
trap 'rm -f "$metainfo"' EXIT
dpkg-deb --fsys-tarfile "$deb" |
  tar -xO ./usr/share/metainfo/org.example.wireless_device_manager.metainfo.xml >"$metainfo"
appstreamcli validate --no-net --pedantic "$metainfo"
echo "appstream: valid"

if command -v lintian >/dev/null; then
  # Errors and warnings fail.
  lintian --fail-on error,warning "$deb"
  echo "lintian: clean"
else
  echo "lintian: not installed, skipped"
fi
echo "package: checked"
