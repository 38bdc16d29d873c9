#!/usr/bin/env bash
# Installs the Debian packages that are missing: `setup.sh play` those of
# scripts/packages.txt (what `make play` needs), `setup.sh test` (the default)
# those and scripts/packages-test.txt (tests, fuzzing, benchmarks).
# As root it runs apt-get itself; otherwise it prints the line to run as root.
#
# `setup.sh SET BUILD_DIR` then installs the game there for the launcher: the
# build directory becomes the "Path" of the install key in the player's
# registry.txt, unless a "Path" is stored already (never written over).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
set_name=${1:-test}
build_dir=${2:-}
case "$set_name" in
  play) lists=("$here/packages.txt") ;;
  test) lists=("$here/packages.txt" "$here/packages-test.txt") ;;
  *) echo "setup: unknown set '$set_name' (play or test)" >&2; exit 2 ;;
esac
missing=()
for list in "${lists[@]}"; do
  while read -r pkg; do
    case "$pkg" in ''|'#'*) continue ;; esac
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done < "$list"
done

# The player's folder, as the game finds it without --user.
user_dir() {
  if [ -n "${XDG_DATA_HOME:-}" ] && [ "${XDG_DATA_HOME:0:1}" = / ]; then
    echo "$XDG_DATA_HOME/velmora"
  elif [ -n "${HOME:-}" ]; then
    echo "$HOME/.local/share/velmora"
  else
    echo "./velmora-user"
  fi
}

# Records the build directory as the install "Path" when none is stored.
record_install_path() {
  local dir store key='HKEY_CLASSES_ROOT\Korvane Multimedia\Velmora\1.05.000'
  dir=$(realpath -m -- "$1")
  case "$dir" in
    *$'\n'*|*$'\r'*|*'"'*)
      echo "setup: the build directory cannot be recorded for the launcher (a line break or a quote in its name)" >&2
      return 0 ;;
  esac
  store="$(user_dir)/registry.txt"
  mkdir -p -- "$(dirname -- "$store")"
  # A "Path" line under the key (names compare case-insensitively) is kept.
  if [ -f "$store" ] && KEY="$key" awk '
      { sub(/\r$/, "") }
      /^\[.*\]$/ { inside = (toupper(substr($0, 2, length($0) - 2)) == toupper(ENVIRON["KEY"])); next }
      inside && toupper(substr($0, 1, 5)) == "PATH=" { found = 1 }
      END { exit found ? 0 : 1 }' "$store"; then
    return 0
  fi
  local tmp="$store.tmp.$$"
  {
    if [ -s "$store" ]; then
      cat -- "$store"
      [ -z "$(tail -c 1 -- "$store")" ] || echo
    fi
    printf '[%s]\nPath="%s"\n' "$key" "$dir"
  } > "$tmp"
  mv -f -- "$tmp" "$store"
  echo "setup: the launcher finds the game in $dir (\"Path\" in $store)"
}

if [ ${#missing[@]} -eq 0 ]; then
  [ -z "$build_dir" ] || record_install_path "$build_dir"
  exit 0
fi
if [ "$(id -u)" -eq 0 ]; then
  echo "setup: installing ${#missing[@]} Debian packages for '$set_name' (with what they need):"
  echo "setup:   ${missing[*]}"
  echo "setup: on a fresh machine this downloads and installs a lot and takes a while."
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
  [ -z "$build_dir" ] || record_install_path "$build_dir"
else
  echo "setup: missing Debian packages. Run this as root, then try again:"
  echo "  apt-get install -y --no-install-recommends ${missing[*]}"
  exit 1
fi
