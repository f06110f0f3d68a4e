#!/usr/bin/env bash
# Fails when a tracked C++ file is not formatted as .clang-format says, or when
# clang-tidy (.clang-tidy) warns about any translation unit of the project.
#   scripts/check_style.sh [build-dir]
# The build folder must hold compile_commands.json and the moc output the GUI
# sources include; a folder `scripts/test.sh` has built is ready. When the
# folder has no compile_commands.json it is configured here and only its moc
# targets are built.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-tidy}

echo "== format"
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
# One clang-format for the whole tree; it names each line it would change.
report=$(clang-format --style=file --dry-run "${sources[@]}" 2>&1) || {
  echo "$report"
  echo "check_style: clang-format failed" >&2
  exit 1
}
mapfile -t unformatted < <(echo "$report" |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ ${#unformatted[@]} -ne 0 ]; then
  echo "check_style: not formatted (run 'cmake --build <build-dir> --target format'):"
  printf '  %s\n' "${unformatted[@]}"
  for file in "${unformatted[@]:0:3}"; do
    clang-format --style=file "$file" | diff -u --label "$file" --label "$file (formatted)" "$file" - || true
  done
  exit 1
fi
echo "check_style: ${#sources[@]} files formatted"

echo "== clang-tidy"
if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
fi
# The GUI sources include moc output (test_*.moc); in a built folder this is
# already up to date and costs nothing.
mapfile -t autogen < <(ninja -C "$build" -t targets all |
  sed -n 's/^\([A-Za-z0-9_]*_autogen\): .*/\1/p' | sort -u)
if [ ${#autogen[@]} -ne 0 ]; then
  ninja -C "$build" -j2 "${autogen[@]}" >/dev/null
fi
# The project's own translation units: the tracked sources the database lists,
# which leaves out the moc output and anything else generated in a build folder.
mapfile -t units < <(git ls-files -z '*.cpp' | python3 -c '
import json, os, re, sys
tracked = {os.path.realpath(f) for f in sys.stdin.read().split("\0") if f}
listed = {os.path.realpath(os.path.join(e["directory"], e["file"]))
          for e in json.load(open(sys.argv[1]))}
for path in sorted(listed & tracked):
    print("^" + re.escape(path) + "$")
' "$build/compile_commands.json")
if [ ${#units[@]} -eq 0 ]; then
  echo "check_style: $build/compile_commands.json lists no project sources" >&2
  exit 1
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Every warning is an error (.clang-tidy), so a warning fails the run; the
# output is searched too in case a warning slips past that setting.
status=0
run-clang-tidy -p "$build" -j2 -quiet "${units[@]}" >"$log" 2>&1 || status=$?
if [ $status -ne 0 ] || grep -qE '(warning|error): ' "$log"; then
  cat "$log"
  echo "check_style: clang-tidy problems, each once:"
  grep -E '(warning|error): ' "$log" | sort -u || true
  exit 1
fi
echo "check_style: clang-tidy clean over ${#units[@]} translation units"
