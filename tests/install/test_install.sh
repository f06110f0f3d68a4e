#!/usr/bin/env bash
# Installs the build as the package does (prefix /usr) into a temporary root
# with DESTDIR, then runs the installed programs from there:
#   test_install.sh BUILD_DIR [CMAKE]
# The installed copies find nothing of the build tree: their files must come
# from ../share/Application/ of their own folder. An install into a prefix of
# one's own must write nothing outside it (the ufw profile goes below it). The
# program runs in a network namespace of its own, so its sockets reach
# nothing; without the rights to make one, that part is skipped (exit 77).
set -uo pipefail
build=$1
cmake=${2:-cmake}

root=$(mktemp -d)
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! DESTDIR="$root" "$cmake" --install "$build" --prefix /usr >"$root.log" 2>&1; then
  cat "$root.log" >&2
  rm -f "$root.log"
  echo "FAIL: cmake --install" >&2
  exit 1
fi
rm -f "$root.log"
usr=$root/usr
data=$usr/share/Application

# What is installed, and that the simulator, tests, benchmarks and tools are not.
for file in bin/Application bin/devicectl share/Application/libHostNics.so \
  share/Application/service/FileServer share/Application/Setting.ini \
  share/Application/Skin/main_bk.jpg share/Application/Skin/Application.ico \
  share/Application/Languages/Language.ini share/Application/Languages/Chinese.lng \
  share/Application/README.md share/applications/wireless-device-manager.desktop \
  share/metainfo/org.example.wireless_device_manager.metainfo.xml \
  share/icons/hicolor/scalable/apps/wireless-device-manager.svg \
  share/man/man1/devicectl.1.gz share/man/man1/Application.1.gz \
  share/bash-completion/completions/devicectl \
  share/doc/wireless-device-manager/copyright \
  lib/firewalld/services/wireless-device-manager.xml; do
  [ -f "$usr/$file" ] || fail "not installed: /usr/$file"
done
for size in 16 22 24 32 48 64 128 256; do
  png=$usr/share/icons/hicolor/${size}x$size/apps/wireless-device-manager.png
  # PNG header: signature, IHDR, then width and height as 32-bit big-endian.
  dims=$(od --endian=big -An -tu4 -j16 -N8 "$png" 2>/dev/null | tr -s ' ' | sed 's/^ //')
  [ "$dims" = "$size $size" ] || fail "icon ${size}x$size missing or of another size ($dims)"
done
[ -f "$root/etc/ufw/applications.d/wireless-device-manager" ] || fail "ufw profile not installed"
programs=$(cd "$root" && find . -type f -perm -u+x | sort | tr '\n' ' ')
[ "$programs" = "./usr/bin/Application ./usr/bin/devicectl ./usr/share/Application/service/FileServer " ] ||
  fail "installed programs are: $programs"
grep -qx 'Exec=Application' "$usr/share/applications/wireless-device-manager.desktop" ||
  fail "the desktop file does not start Application"
zcat "$usr/share/man/man1/devicectl.1.gz" 2>/dev/null | grep -q '^\.TH DEVICECTL 1' ||
  fail "the man page is not a devicectl(1) page"

grep -q '^License: Expat' "$usr/share/doc/wireless-device-manager/copyright" ||
  fail "the copyright file names no licence"

# Into a prefix of one's own, as a user without root would install: every
# file below the prefix, the ufw profile too.
own=$root/own
if ! DESTDIR="$own" "$cmake" --install "$build" --prefix /home/user/wdm >"$own.log" 2>&1; then
  cat "$own.log" >&2
  fail "cmake --install into a prefix of one's own"
fi
rm -f "$own.log"
[ -f "$own/home/user/wdm/etc/ufw/applications.d/wireless-device-manager" ] ||
  fail "the ufw profile is not below the prefix /home/user/wdm"
outside=$(cd "$own" && find . -type f ! -path './home/user/wdm/*' | tr '\n' ' ')
[ -z "$outside" ] || fail "installed outside the prefix /home/user/wdm: $outside"
rm -rf "$own"

runtime=$root/run
mkdir -m 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
export XDG_CACHE_HOME=$root/cache

# The installed completion offers devicectl's commands and options, and the
# MAC addresses of the last search.
mkdir -p "$XDG_CACHE_HOME/Application"
printf '02:01:00:00:00:01\n02:01:00:00:00:02\n' >"$XDG_CACHE_HOME/Application/last-search"
completions=$(PATH="$usr/bin:$PATH" bash -c '
  source "$1"
  offer() { COMP_LINE=$2; COMP_POINT=${#2}; "$1"; echo "${COMPREPLY[*]}"; }
  offer _devicectl "devicectl re"
  offer _devicectl "devicectl search --j"
  offer _devicectl "devicectl bridge --key-"
  offer _devicectl "devicectl reboot 02:01:00:00:00:0"' _ "$usr/share/bash-completion/completions/devicectl" 2>&1)
[ "$completions" = $'restore reboot reset\n--json\n--key-file\n01 02' ] ||
  fail "the bash completion offered: $completions"

# devicectl: its usage, and the adapter library through its run path.
help=$("$usr/bin/devicectl" --help 2>&1)
status=$?
[ $status -eq 0 ] || fail "devicectl --help exited with $status"
grep -q '^Usage: devicectl <command>' <<<"$help" || fail "devicectl --help printed: $help"
adapters=$(HOSTNICS_INCLUDE=lo "$usr/bin/devicectl" adapters 2>&1)
grep -q '127\.0\.0\.1' <<<"$adapters" ||
  fail "installed devicectl did not load libHostNics.so (no lo adapter): $adapters"

# The TFTP server starts from its installed place and ends on SIGTERM.
namespace=()
if unshare -n true 2>/dev/null; then
  namespace=(unshare -n)
elif unshare -rn true 2>/dev/null; then
  namespace=(unshare -rn)
fi
if [ ${#namespace[@]} -eq 0 ]; then
  echo "skip: running the installed programs needs a network namespace (root or user namespaces)"
  [ $failures -eq 0 ] && exit 77
  exit 1
fi
mkdir "$root/firmware"
printf '[SERVER]\nDirectory=%s\nPort=6969\n' "$root/firmware" >"$root/FileServer.ini"
"${namespace[@]}" "$data/service/FileServer" "$root/FileServer.ini" &
server_pid=$!
sleep 0.5
if kill -0 "$server_pid" 2>/dev/null; then
  kill -TERM "$server_pid"
  wait "$server_pid"
  status=$?
  [ $status -eq 0 ] || fail "FileServer ended with $status after SIGTERM"
else
  wait "$server_pid"
  fail "installed FileServer did not keep running (exit $?)"
fi

# The program, offscreen: it must show its window with the language file's
# product name and the skin's background from the installed share folder, load
# the installed libHostNics.so, stay up, and end cleanly on SIGTERM (exit 0,
# scratch database deleted).
report=$root/shown
QT_QPA_PLATFORM=offscreen LC_ALL=en_US.UTF-8 APP_REPORT_SHOWN=$report \
  "${namespace[@]}" "$usr/bin/Application" &
app_pid=$!
for _ in $(seq 200); do
  [ -s "$report" ] && break
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$report" ]; then
  fail "installed Application showed no window within 20 s"
else
  grep -qx 'product Wireless Device Manager' "$report" ||
    fail "Application did not read its language file: $(cat "$report")"
  grep -qx "skin $data/Skin/main_bk.jpg readable" "$report" ||
    fail "Application did not load its skin from $data: $(cat "$report")"
  grep -q " $data/libHostNics.so\$" "/proc/$app_pid/maps" ||
    fail "Application did not load $data/libHostNics.so"
  [ -f "$runtime/Application/data.db" ] || fail "Application made no scratch database"
  sleep 1
fi
if kill -0 "$app_pid" 2>/dev/null; then
  kill -TERM "$app_pid"
  for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app_pid" 2>/dev/null; then
    fail "Application did not end within 10 s of SIGTERM"
  else
    wait "$app_pid"
    status=$?
    [ $status -eq 0 ] || fail "Application ended with $status after SIGTERM"
    [ ! -e "$runtime/Application/data.db" ] || fail "Application left its scratch database behind"
  fi
else
  wait "$app_pid"
  fail "Application ended by itself (exit $?)"
fi
app_pid=""

if [ $failures -ne 0 ]; then
  echo "install test: $failures failed" >&2
  exit 1
fi
echo "install test: installed files, devicectl, FileServer and Application checked"
