#!/usr/bin/env bash
# Fetches the Debian source packages whose code the Windows builds compile because Debian has no
# mingw-w64 build of it, and unpacks each into build/deps/NAME-source:
#   zlib        its contrib/minizip folder (Debian packages minizip for Linux only);
#   libdeflate  its CRC-32 (Debian packages libdeflate for Linux only).
# Every version is pinned and its .dsc is checked against its SHA-256; dpkg-source then checks
# the tarballs against the .dsc. Nothing is fetched when every pinned version is unpacked.
#
# apt-get needs source entries for this. Private ones are made at run time from the machine's own
# apt sources (the same addresses, as deb-src) in a folder of its own, with lists of its own, so
# no address is written into the repository and the machine's apt lists stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."

# name, version, .dsc, its SHA-256, a file that shows the unpacked tree is whole.
packages=(
  "zlib 1:1.2.13.dfsg-1 zlib_1.2.13.dfsg-1.dsc 3fa1e6b2fc525062aa88207dda52fed8e045373c809d362fe8a2bfbf7cf515a8 contrib/minizip/unzip.c"
  "libdeflate 1.14-1 libdeflate_1.14-1.dsc 1f82791c5ac5623ed110e09cc991471deebfe4c419414392d1242e122c6f4c19 lib/crc32.c"
)

deps="$(pwd)/build/deps"

unpacked() {  # name sha256 file
  local target="$deps/$1-source"
  [ -f "$target/.corvane-dsc-sha256" ] && [ "$(cat "$target/.corvane-dsc-sha256")" = "$2" ] && [ -f "$target/$3" ]
}

missing=()
for entry in "${packages[@]}"; do
  read -r name version dsc sha256 file <<<"$entry"
  unpacked "$name" "$sha256" "$file" || missing+=("$entry")
done
[ ${#missing[@]} -eq 0 ] && exit 0

work="$deps/source-fetch"
rm -rf "$work"
mkdir -p "$work/sources" "$work/lists/partial" "$work/download"
: >"$work/sources.list"

# deb822 files ("Types: deb") and one-line files ("deb URI suite components") alike.
shopt -s nullglob
for f in /etc/apt/sources.list.d/*.sources; do
  sed -E 's/^Types:.*$/Types: deb-src/' "$f" >"$work/sources/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -nE 's/^[[:space:]]*deb([[:space:]]+)/deb-src\1/p' "$f" >>"$work/sources.list"
done

apt_options=(
  -o "Dir::Etc::SourceList=$work/sources.list"
  -o "Dir::Etc::SourceParts=$work/sources"
  -o "Dir::State::Lists=$work/lists"
  -o "Dir::Cache::pkgcache="
  -o "Dir::Cache::srcpkgcache="
)
# A source entry that has no source lists (a third-party repository) only warns; the fetch
# below fails when a source package is not found.
apt-get "${apt_options[@]}" -qq update || true

for entry in "${missing[@]}"; do
  read -r name version dsc sha256 file <<<"$entry"
  echo "bootstrap: fetching Debian's $name source $version"
  # Its warning about downloading unsandboxed (the folder is not the _apt user's) is expected.
  if ! (cd "$work/download" && apt-get "${apt_options[@]}" -qq source --download-only "$name=$version") \
       >"$work/fetch.log" 2>&1; then
    cat "$work/fetch.log" >&2
    echo "bootstrap: could not fetch Debian's $name source $version" >&2
    exit 1
  fi
  if ! echo "$sha256  $work/download/$dsc" | sha256sum --check --status; then
    echo "bootstrap: $dsc does not have the expected SHA-256" >&2
    exit 1
  fi
  # The pinned SHA-256 of the .dsc stands for its signature, which dpkg-source cannot check
  # without Debian's developer keyring and only warns about.
  target="$deps/$name-source"
  rm -rf "$target"
  if ! dpkg-source --no-copy -x "$work/download/$dsc" "$target" >"$work/unpack.log" 2>&1; then
    cat "$work/unpack.log" >&2
    exit 1
  fi
  echo "$sha256" >"$target/.corvane-dsc-sha256"
done
rm -rf "$work"
