#!/usr/bin/env bash
# Fetches Debian's zlib source package, whose contrib/minizip folder the Windows builds compile
# (Debian packages minizip for Linux only), and unpacks it into build/deps/zlib-source. The
# version is pinned and the .dsc is checked against its SHA-256; dpkg-source then checks the
# tarballs against the .dsc. Nothing is fetched when that version is already unpacked.
#
# apt-get needs a source entry for this. A private one is made at run time from the machine's own
# apt sources (the same addresses, as deb-src) in a folder of its own, with lists of its own, so
# no address is written into the repository and the machine's apt lists stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."

version="1:1.2.13.dfsg-1"
dsc="zlib_1.2.13.dfsg-1.dsc"
dsc_sha256="3fa1e6b2fc525062aa88207dda52fed8e045373c809d362fe8a2bfbf7cf515a8"

deps="$(pwd)/build/deps"
target="$deps/zlib-source"
stamp="$target/.corvane-dsc-sha256"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$dsc_sha256" ] && [ -f "$target/contrib/minizip/unzip.c" ]; then
  exit 0
fi

work="$deps/zlib-fetch"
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
echo "bootstrap: fetching Debian's zlib source $version for minizip"
# A source entry that has no source lists (a third-party repository) only warns; the fetch
# below fails when the zlib source is not found.
apt-get "${apt_options[@]}" -qq update || true
# Its warning about downloading unsandboxed (the folder is not the _apt user's) is expected.
if ! (cd "$work/download" && apt-get "${apt_options[@]}" -qq source --download-only "zlib=$version") \
     >"$work/fetch.log" 2>&1; then
  cat "$work/fetch.log" >&2
  echo "bootstrap: could not fetch Debian's zlib source $version" >&2
  exit 1
fi

if ! echo "$dsc_sha256  $work/download/$dsc" | sha256sum --check --status; then
  echo "bootstrap: $dsc does not have the expected SHA-256" >&2
  exit 1
fi
# The pinned SHA-256 of the .dsc stands for its signature, which dpkg-source cannot check
# without Debian's developer keyring and only warns about.
rm -rf "$target"
if ! dpkg-source --no-copy -x "$work/download/$dsc" "$target" >"$work/unpack.log" 2>&1; then
  cat "$work/unpack.log" >&2
  exit 1
fi
echo "$dsc_sha256" >"$stamp"
rm -rf "$work"
