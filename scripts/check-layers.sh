#!/usr/bin/env bash
# Fails when a source file includes a header of a library its own library does not link.
#
# The table of who may include what is read from the build files, so it never drifts from them:
#   scrapyard_module(<lib> <dir> <links>...) and target_link_libraries(<lib> ... <links>...) in
#   CMakeLists.txt, scrapyard_tests(<program> <dir> <links>...) in tests/CMakeLists.txt (dir under
#   tests/), and app/ (the game binary, which links content).
# A library may include its own folder and the folders of everything it links, directly or through
# another library. Nothing links app/, so the layers follow: engine -> game/content/app, game ->
# content/app and content -> app are all refused, and so is one engine module reaching into another it
# does not link. Quoted includes only; a path that names no library folder (a test's local helper, a
# system header) is not checked.
set -euo pipefail
cd "$(dirname "$0")/.."

# One line per CMake command: "<command> <arguments...>", comments dropped.
commands() {
  sed -e 's/#.*$//' "$@" | tr '\n' ' ' | sed -e 's/)/)\n/g' |
    sed -nE 's/^[[:space:]]*([a-z_]+)[[:space:]]*\(([^)]*)\).*/\1 \2/p'
}

declare -A dir_of   # library -> folder it is built from
declare -A links    # library -> libraries it links (space separated)
declare -A lib_of   # folder -> library
while read -r cmd name rest; do
  case "$cmd" in
    scrapyard_module)
      read -r dir deps <<<"$rest"
      dir_of[$name]=$dir
      lib_of[$dir]=$name
      links[$name]="${links[$name]:-} $deps"
      ;;
    target_link_libraries)
      links[$name]="${links[$name]:-} $(sed -E 's/\b(PUBLIC|PRIVATE|INTERFACE)\b//g' <<<"$rest")"
      ;;
  esac
done < <(commands CMakeLists.txt)
while read -r cmd name rest; do
  if [ "$cmd" = scrapyard_tests ]; then
    read -r dir deps <<<"$rest"
    dir_of[$name]=tests/$dir
    lib_of[tests/$dir]=$name
    links[$name]="$deps"
  fi
done < <(commands tests/CMakeLists.txt)
dir_of[scrapyard]=app
lib_of[app]=scrapyard
links[scrapyard]=content

# Folders a library may include: its own and those of its link closure.
allowed_dirs() {
  local -A seen=()
  local todo=("$1") lib dep out=""
  while [ ${#todo[@]} -gt 0 ]; do
    lib=${todo[0]}
    todo=("${todo[@]:1}")
    [ -n "${seen[$lib]:-}" ] && continue
    seen[$lib]=1
    [ -n "${dir_of[$lib]:-}" ] && out+=" ${dir_of[$lib]}"
    for dep in ${links[$lib]:-}; do todo+=("$dep"); done
  done
  echo "$out"
}

# Sets `owner` to the library folder a path belongs to (its longest leading folder that is one), or "".
owner_of() {
  local path=${1%/*}
  owner=""
  while :; do
    if [ -n "${lib_of[$path]:-}" ]; then owner=$path; return 0; fi
    [[ "$path" == */* ]] || return 0
    path=${path%/*}
  done
}

include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)"'
failures=0
checked=0
for lib in "${!dir_of[@]}"; do
  dir=${dir_of[$lib]}
  [ -d "$dir" ] || continue
  allowed=" $(allowed_dirs "$lib") "
  while IFS=: read -r file line text; do
    # A file inside a nested library folder (tests/engine/core within tests/...) belongs to that one.
    owner_of "$file"
    [ "$owner" = "$dir" ] || continue
    [[ "$text" =~ $include_re ]] || continue
    inc=${BASH_REMATCH[1]}
    owner_of "$inc"
    [ -n "$owner" ] || continue
    checked=$((checked + 1))
    if [[ "$allowed" != *" $owner "* ]]; then
      echo "check-layers: $file:$line includes \"$inc\", but $lib does not link ${lib_of[$owner]}" >&2
      failures=$((failures + 1))
    fi
  done < <(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' "$include_re" "$dir" || true)
done

if [ "$failures" -gt 0 ]; then
  echo "check-layers: $failures include(s) against the layers" >&2
  exit 1
fi
echo "check-layers: $checked includes follow the layers"
