#!/usr/bin/env bash
# Installs the Debian packages that are missing: `setup.sh play` those of
# scripts/packages.txt (what `make play` needs), `setup.sh test` (the default)
# those and scripts/packages-test.txt (tests, fuzzing, benchmarks).
# As root it runs apt-get itself; otherwise it prints the line to run as root.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
set_name=${1:-test}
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
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "setup: installing ${#missing[@]} Debian packages for '$set_name' (with what they need):"
  echo "setup:   ${missing[*]}"
  echo "setup: on a fresh machine this downloads and installs a lot and takes a while."
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
else
  echo "setup: missing Debian packages. Run this as root, then try again:"
  echo "  apt-get install -y --no-install-recommends ${missing[*]}"
  exit 1
fi
