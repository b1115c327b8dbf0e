#!/usr/bin/env bash
# Checks the application as installed: installs a build into a temporary prefix, runs the
# installed programs from outside the source tree (a screenshot of the start screen, the pack
# check of the installed example), validates the desktop entry and the AppStream metainfo, and
# builds the Debian package and reads it back.
#
#   check-install.sh [BUILD_DIR]      default: build/asan, the test build (nothing is compiled)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/asan}" && pwd)"
id=org.wordpacks.Wordpacks
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log" >&2; fail "install failed"; }
for program in wordpacks wordpacks-pack wordpacks-server; do
  [[ -x "$prefix/bin/$program" ]] || fail "$program is not installed under bin/"
done

# From a folder outside the source tree: the installed program finds its assets beside itself.
cd "$work"
"$prefix/bin/wordpacks" --help >/dev/null || fail "wordpacks --help failed"
"$prefix/bin/wordpacks" --version | grep -q '^wordpacks [0-9]' || fail "wordpacks --version says no version"
"$prefix/bin/wordpacks-pack" --version | grep -q '^wordpacks-pack [0-9]' || fail "wordpacks-pack --version says no version"
SDL_AUDIODRIVER=dummy "$prefix/bin/wordpacks" --data-dir "$work/data" --config-dir "$work/config" \
  --cache-dir "$work/cache" --screenshot "$work/start.png" --frames 3 >"$work/run.log" 2>&1 ||
  { cat "$work/run.log" >&2; fail "the installed wordpacks could not draw its start screen"; }
[[ "$(head -c 8 "$work/start.png" | od -An -tx1 | tr -d ' \n')" == 89504e470d0a1a0a ]] || fail "no PNG screenshot"
grep -qF "assets in $prefix/share/wordpacks" "$work/data/wordpacks.log" ||
  fail "the installed wordpacks did not take its assets from $prefix/share/wordpacks"
"$prefix/bin/wordpacks-pack" --check --manifest "$prefix/share/doc/wordpacks/examples/minimal/manifest.json" >/dev/null ||
  fail "the installed example does not pass the pack check"

desktop="$prefix/share/applications/$id.desktop"
desktop-file-validate "$desktop" || fail "$desktop is not valid"
grep -qx "Exec=wordpacks" "$desktop" || fail "the desktop entry does not start wordpacks"
for icon in scalable/apps/$id.svg 256x256/apps/$id.png; do
  [[ -s "$prefix/share/icons/hicolor/$icon" ]] || fail "no icon $icon"
done
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" ||
  { cat "$work/appstream.log" >&2; fail "the metainfo is not valid"; }

(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
packages=("$work"/package/*.deb)
[[ -f "${packages[0]}" ]] || fail "cpack made no package"
dpkg-deb --info "${packages[0]}" >"$work/info.txt" || fail "dpkg-deb cannot read ${packages[0]}"
grep -q '^ Depends:.*libsdl2' "$work/info.txt" || fail "the package does not depend on the libraries it links"
dpkg-deb --contents "${packages[0]}" >"$work/contents.txt"
for file in ./usr/bin/wordpacks ./usr/share/wordpacks/localization/locales.json ./usr/share/applications/$id.desktop; do
  grep -qF " $file" "$work/contents.txt" || fail "the package lacks $file"
done
echo "check-install: installed, ran, validated and packaged ($(basename "${packages[0]}"))"
