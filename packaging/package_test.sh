#!/usr/bin/env bash
# The Debian package as a user gets it. Builds it with CPack from a built tree, then checks its
# contents: lintian (no error or warning beyond the commented overrides), the AppStream metadata
# (appstreamcli validate: no error, no warning), the desktop entry (desktop-file-validate), the
# manual pages (man, without a warning), and the project's one version everywhere the package
# states one.
#
# Where installing is allowed (CI=true as root, on a machine that is thrown away, or
# PELLUCOR_PACKAGE_INSTALL=1, as `make package-test` sets it), it then installs the package with
# apt-get, converts the samples with the installed pellucor-convert (the same bytes as the built
# one), completes its --for with the installed bash completion, starts the installed window on a
# virtual X server and sees it painted, removes the package and checks that nothing of it is left.
# An installed copy of the package that was there before is left alone: the run fails instead.
#
# Usage: package_test.sh BUILD_DIR   (the two programs built in it)
# Exit 77 (skipped) when a tool is missing and cannot be installed, or no X server starts; where
# installing is allowed, that fails instead.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath "$1")"
samples="$root/samples"
pellucor="/usr/bin/pellucor"
built_convert="$build/cli/pellucor-convert"

# The helpers of the window's tests on an X server: skip, fail, need_tools, start_program (the
# program in $work/start, with $home as home), quit_with_f3, cleanup_session (ends the program and
# the X server, removes $work).
# shellcheck source=shell/tests/real_session.sh
source "$root/shell/tests/real_session.sh"
# shellcheck source=scripts/xvfb.sh
source "$root/scripts/xvfb.sh"

# apt-get as root, or through sudo. It waits up to three minutes for another apt-get or dpkg to
# finish (the lock), well within the test's own time limit.
as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
apt_get() {
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=180 "$@"
}

# Where installing is allowed: CI as root on a machine that is thrown away, or when asked.
install_allowed=""
if { [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ]; } || [ "${PELLUCOR_PACKAGE_INSTALL:-}" = 1 ]; then
  install_allowed=yes
  # There every tool can be installed and an X server started, so nothing is skipped: what
  # would be a skip elsewhere fails.
  skip() {
    echo "FAILED: $* (nothing is skipped where the package may be installed)" >&2
    exit 1
  }
fi

installed_by_us=""
cleanup() {
  if [ -n "$installed_by_us" ]; then
    apt_get purge -y -qq pellucor >/dev/null 2>&1 || true
  fi
  cleanup_session
}

tools=(lintian:lintian appstreamcli:appstream desktop-file-validate:desktop-file-utils
  man:man-db dpkg-shlibdeps:dpkg-dev file:file Xvfb:xvfb xdotool:xdotool convert:imagemagick)
missing=()
for pair in "${tools[@]}"; do
  command -v "${pair%%:*}" >/dev/null 2>&1 || missing+=("${pair#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
  bash "$root/scripts/install-deps.sh" "${missing[@]}" ||
    skip "cannot install ${missing[*]} (scripts/install-deps.sh installs them as root)"
fi

version="$("$built_convert" --version)"
version="${version#pellucor-convert }"
echo "== package: pellucor $version"

work="$(mktemp -d)"
trap cleanup EXIT
# What the window prints (fail shows it); empty until it starts.
touch "$work/program.log"
# apt-get reads the package as its own unprivileged user.
chmod 755 "$work"
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
deb="$work/out/pellucor_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb: $(ls "$work/out")"
contents="$work/contents"
dpkg-deb -x "$deb" "$contents"

echo "== package: lintian"
# Lintian warns when it runs as root, as CI does; that line is no finding.
status=0
lintian --fail-on error,warning --display-level '>=warning' "$deb" >"$work/lintian.log" 2>&1 ||
  status=$?
grep -v 'running with root privileges' "$work/lintian.log" || true
[ "$status" -eq 0 ] || fail "lintian reports errors or warnings"

echo "== package: appstreamcli validate"
metainfo=("$contents"/usr/share/metainfo/*.metainfo.xml)
if [ ${#metainfo[@]} -ne 1 ] || [ ! -f "${metainfo[0]}" ]; then
  fail "not one metainfo file: ${metainfo[*]}"
fi
validation="$(appstreamcli validate --no-net --explain "${metainfo[0]}" 2>&1)" ||
  fail "appstreamcli validate fails: $validation"
if grep -E '^[EW]:' <<<"$validation"; then fail "appstreamcli validate warns"; fi
app_id="$(basename "${metainfo[0]}" .metainfo.xml)"

echo "== package: desktop entry $app_id.desktop"
desktop="$contents/usr/share/applications/$app_id.desktop"
[ -f "$desktop" ] || fail "no desktop entry named after the AppStream id $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "${metainfo[0]}" ||
  fail "the metadata does not launch $app_id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate fails"
icon="$(sed -n 's/^Icon=//p' "$desktop")"
ls "$contents"/usr/share/icons/hicolor/*/apps/"$icon".png >/dev/null ||
  fail "no icon $icon in the package"

echo "== package: manual pages"
for page in "$contents"/usr/share/man/man1/*.1.gz; do
  # man lists groff's warnings on standard error.
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "man warns on $(basename "$page"): $warnings"
  zcat "$page" | grep -q "^\.TH .*\"Pellucor $version\"" ||
    fail "$(basename "$page") does not name Pellucor $version in its .TH line"
done
for program in pellucor pellucor-convert; do
  [ -f "$contents/usr/share/man/man1/$program.1.gz" ] || fail "no manual page for $program"
done

echo "== package: one version"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
grep -q "<release version=\"$version\"" "${metainfo[0]}" ||
  fail "the metadata's newest release is not $version"
zcat "$contents/usr/share/doc/pellucor/changelog.gz" | head -n 1 | grep -q "^pellucor ($version)" ||
  fail "the changelog's first entry is not $version"
# dpkg-shlibdeps found the libraries the programs link.
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "Depends lacks Qt: $(dpkg-deb -f "$deb" Depends)"
# Each screenshot the metadata names is a picture of docs/, of the size it states (a PNG file's
# width and height are the two big-endian words from its 17th byte on).
images="$(grep -c '<image' "${metainfo[0]}" || true)"
sized=0
while read -r width height picture; do
  file="$root/docs/$(basename "$picture")"
  [ -f "$file" ] || fail "the screenshot $picture is not in docs/"
  read -r w1 w2 w3 w4 h1 h2 h3 h4 < <(od -An -tu1 -j16 -N8 "$file")
  size="$(((w1 << 24) + (w2 << 16) + (w3 << 8) + w4))x$(((h1 << 24) + (h2 << 16) + (h3 << 8) + h4))"
  [ "$size" = "${width}x$height" ] ||
    fail "the metadata gives $picture as ${width}x$height, which is not the picture's size ($size)"
  sized=$((sized + 1))
done < <(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">\(https://[^<]*\.png\)</image>.*|\1 \2 \3|p' "${metainfo[0]}")
if [ "$images" -eq 0 ] || [ "$sized" -ne "$images" ]; then
  fail "of the metadata's $images screenshots, $sized are a PNG source image of a stated size"
fi

if [ -z "$install_allowed" ]; then
  echo "== package: not installed here (CI=true as root, or make package-test, installs it)"
  exit 0
fi

echo "== package: apt-get install"
if dpkg-query -W -f='${Status}' pellucor 2>/dev/null | grep -q 'ok installed'; then
  fail "pellucor is installed already; remove it first (apt-get purge pellucor)"
fi
installed_by_us=yes
apt_get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
  fail "apt-get install failed: $(cat "$work/apt.log")"
dpkg-query -L pellucor >"$work/files"

echo "== package: the installed pellucor-convert"
[ "$(/usr/bin/pellucor-convert --version)" = "pellucor-convert $version" ] ||
  fail "the installed pellucor-convert is not version $version"
for format in qif hledger beancount; do
  "$built_convert" -q --format "$format" "$samples" -o "$work/built.$format" 2>/dev/null
  /usr/bin/pellucor-convert -q --format "$format" "$samples" -o "$work/installed.$format" 2>/dev/null
  cmp "$work/built.$format" "$work/installed.$format" ||
    fail "the installed pellucor-convert writes another $format file than the built one"
done

echo "== package: the installed completion"
# Where bash-completion looks for it when pellucor-convert is first completed.
completion=/usr/share/bash-completion/completions/pellucor-convert
grep -qx "$completion" "$work/files" || fail "the package puts no completion at $completion"
offered="$(bash -c 'compopt() { :; }; source "$1"; COMP_WORDS=(pellucor-convert --for "")
  COMP_CWORD=2; _pellucor_convert; echo "${COMPREPLY[*]}"' - "$completion")"
[ "$offered" = "gnucash skrooge kmymoney homebank generic" ] ||
  fail "the installed completion offers '$offered' after --for"

echo "== package: the installed window"
need_tools Xvfb xdotool import convert
start_xvfb 150 1280x1024x24 "$work/xvfb.log" ||
  skip "no X server could be started: $(tail -n 3 "$work/xvfb.log")"
home="$work/home"
mkdir -p "$home" "$work/start" "$work/runtime"
chmod 700 "$work/runtime"
start_program
window="$(xdotool search --onlyvisible --name '^Pellucor$' | head -n 1)"
import -window "$window" "$work/window.png"
colours="$(convert "$work/window.png" -format '%k' info:)"
# A window left unpainted is one colour; the painted one has its frame, lists, buttons and text.
[ "$colours" -ge 16 ] || fail "the installed window shows $colours colours: not painted"
echo "the installed window is painted: $colours colours"
quit_with_f3

echo "== package: apt-get purge"
apt_get purge -y -qq pellucor >"$work/apt.log" 2>&1 ||
  fail "apt-get purge failed: $(cat "$work/apt.log")"
installed_by_us=""
if dpkg-query -W -f='${Status}' pellucor 2>/dev/null | grep -q 'ok installed'; then
  fail "pellucor is still installed"
fi
while read -r path; do
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    # A folder stays where another package holds it too.
    dpkg-query -S "$path" >/dev/null 2>&1 || fail "the folder $path is left behind"
  elif [ -e "$path" ] || [ -L "$path" ]; then
    fail "$path is left behind"
  fi
done <"$work/files"
echo "== package: built, checked, installed, run and removed"
