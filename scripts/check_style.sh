#!/usr/bin/env bash
# The style checks: clang-format over every tracked C++ file, and clang-tidy
# (.clang-tidy, every warning an error) over the project's translation units.
#
#   scripts/check_style.sh --format              the format only (seconds)
#   scripts/check_style.sh --tidy-all [BUILD]    clang-tidy over every unit
#   scripts/check_style.sh --tidy-changed BUILD  clang-tidy over the units changed
#                                                since the last clean full pass,
#                                                for at most TIDY_BUDGET seconds
#   scripts/check_style.sh [BUILD]               --format, then --tidy-all
#
# clang-tidy reads BUILD's compile_commands.json (default build-tidy/, which is
# configured here when it has none) and needs the moc output that the GUI
# sources include, which is built here if missing. The full pass takes about
# half an hour on two cores; when it is clean on a committed tree it records
# that commit in .ci/tidy-clean, and --tidy-changed (what CI runs) checks only
# the units whose source, or a project header they include, changed since,
# most recently changed first, starting none after TIDY_BUDGET seconds
# (default 360) and naming those it had no time for.
set -euo pipefail
cd "$(dirname "$0")/.."

marker=.ci/tidy-clean
# What CI affords (a unit takes 2 to 50 s); the units not started in time are
# named, for the full pass.
budget_seconds=${TIDY_BUDGET:-360}

check_format() {
  mapfile -t sources < <(git ls-files '*.cpp' '*.h')
  # One clang-format for the whole tree; it names each line it would change.
  local report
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
}

prepare_build() {
  local build=$1
  if [ ! -f "$build/compile_commands.json" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
  fi
  # The GUI sources include moc output (test_*.moc) and, with precompiled
  # headers, every unit needs its header; in a built folder this costs nothing.
  mapfile -t generated < <(ninja -C "$build" -t targets all |
    sed -n 's/^\([^ :]*\(_autogen\|cmake_pch\.hxx\.[pg]ch\)\): .*/\1/p' | sort -u)
  if [ ${#generated[@]} -ne 0 ]; then
    ninja -C "$build" -j2 "${generated[@]}" >/dev/null
  fi
}

# The project's own translation units in BUILD's database, as absolute paths:
# the tracked sources it lists, which leaves out the moc output and anything
# else generated in a build folder.
database_units() {
  git ls-files -z '*.cpp' | python3 -c '
import json, os, sys
tracked = {os.path.realpath(f) for f in sys.stdin.read().split("\0") if f}
listed = {os.path.realpath(os.path.join(e["directory"], e["file"]))
          for e in json.load(open(sys.argv[1]))}
for path in sorted(listed & tracked):
    print(path)
' "$1/compile_commands.json"
}

# The units changed since the marker's commit, most recent first: changed
# sources, then the units that include a changed header (from ninja's record
# of each object's headers).
changed_units() {
  local build=$1 base
  base=$(cat "$marker" 2>/dev/null || true)
  if [ -z "$base" ] || ! git cat-file -e "$base^{commit}" 2>/dev/null; then
    echo "check_style: no clean full pass recorded in $marker; every unit counts as changed" >&2
    database_units "$build"
    return
  fi
  {
    git log --format= --name-only "$base..HEAD" -- '*.cpp' '*.h'
    git diff --name-only HEAD -- '*.cpp' '*.h'
  } | awk 'NF && !seen[$0]++' | python3 -c '
import json, os, subprocess, sys
build, units_file = sys.argv[1], sys.argv[2]
units = [line.strip() for line in open(units_file) if line.strip()]
known = set(units)
changed = [os.path.realpath(line.strip()) for line in sys.stdin if line.strip()]
headers = {path for path in changed if path.endswith(".h")}
order = [path for path in changed if path in known]
if headers:
    sources_of = {}
    for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
        output = entry.get("output")
        if output:
            sources_of[os.path.normpath(os.path.join(build, output))] = \
                os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    deps = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True,
                          text=True, check=True).stdout
    current = None
    for line in deps.splitlines():
        if line and not line.startswith(" "):
            current = sources_of.get(os.path.normpath(os.path.join(build, line.split(":")[0])))
        elif current in known and current not in order:
            dependency = line.strip()
            if os.path.realpath(os.path.join(build, dependency)) in headers:
                order.append(current)
for path in order:
    print(path)
' "$build" <(database_units "$build")
}

run_tidy() {
  local build=$1
  shift
  local units=("$@")
  if [ ${#units[@]} -eq 0 ]; then
    echo "check_style: no translation unit to check"
    return 0
  fi
  local log status=0
  log=$(mktemp)
  # Every warning is an error (.clang-tidy), so a warning fails the run; the
  # output is searched too in case a warning slips past that setting.
  mapfile -t patterns < <(printf '%s\n' "${units[@]}" | python3 -c '
import re, sys
for line in sys.stdin:
    print("^" + re.escape(line.strip()) + "$")')
  run-clang-tidy -p "$build" -j2 -quiet "${patterns[@]}" >"$log" 2>&1 || status=$?
  if [ $status -ne 0 ] || grep -qE '(warning|error): ' "$log"; then
    cat "$log"
    echo "check_style: clang-tidy problems, each once:"
    grep -E '(warning|error): ' "$log" | sort -u || true
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
  echo "check_style: clang-tidy clean over ${#units[@]} translation units"
}

tidy_all() {
  local build=$1
  prepare_build "$build"
  mapfile -t units < <(database_units "$build")
  if [ ${#units[@]} -eq 0 ]; then
    echo "check_style: $build/compile_commands.json lists no project sources" >&2
    exit 1
  fi
  local head
  head=$(git rev-parse HEAD)
  run_tidy "$build" "${units[@]}"
  if [ -z "$(git status --porcelain)" ] && [ "$(git rev-parse HEAD)" = "$head" ]; then
    echo "$head" >"$marker"
    echo "check_style: recorded $head in $marker; commit it"
  else
    echo "check_style: the work tree has changes; nothing recorded in $marker"
  fi
}

tidy_changed() {
  local build=$1
  prepare_build "$build"
  mapfile -t units < <(changed_units "$build")
  if [ ${#units[@]} -eq 0 ]; then
    echo "check_style: no translation unit changed since the last full pass"
    return 0
  fi
  local log deadline
  log=$(mktemp -d)
  deadline=$(($(date +%s) + budget_seconds))
  # One clang-tidy per unit, two at a time; a unit whose turn comes after the
  # deadline is only named.
  printf '%s\0' "${units[@]}" | DEADLINE=$deadline BUILD=$build LOG=$log xargs -0 -P2 -n1 sh -c '
    if [ "$(date +%s)" -ge "$DEADLINE" ]; then echo "$0" >>"$LOG/late"; exit 0; fi
    clang-tidy -p "$BUILD" --quiet "$0" >"$LOG/$(echo "$0" | tr / _).log" 2>&1 || true' || true
  local late=0
  [ -f "$log/late" ] && late=$(wc -l <"$log/late")
  if cat "$log"/*.log 2>/dev/null | grep -qE '(warning|error): '; then
    cat "$log"/*.log
    echo "check_style: clang-tidy problems, each once:"
    cat "$log"/*.log | grep -E '(warning|error): ' | sort -u || true
    rm -rf "$log"
    exit 1
  fi
  echo "check_style: clang-tidy clean over $((${#units[@]} - late)) of the ${#units[@]} units changed since the last full pass"
  if [ "$late" -ne 0 ]; then
    echo "check_style: not checked within ${budget_seconds} s (run --tidy-all before the next push):"
    sed 's/^/  /' "$log/late"
  fi
  rm -rf "$log"
}

case "${1:-}" in
  --format) check_format ;;
  --tidy-all) tidy_all "${2:-build-tidy}" ;;
  --tidy-changed) tidy_changed "${2:?usage: check_style.sh --tidy-changed BUILD}" ;;
  -*) echo "usage: check_style.sh [--format | --tidy-all [BUILD] | --tidy-changed BUILD | BUILD]" >&2; exit 2 ;;
  *)
    check_format
    tidy_all "${1:-build-tidy}"
    ;;
esac
