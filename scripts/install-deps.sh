#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Pellucor need.
# Idempotent: installs only what is missing, so it is cheap to run before every build.
# Works as root or through sudo.
#
#   install-deps.sh               everything: building, running and every test (make test)
#   install-deps.sh --run         what building and running the two programs needs (make run)
#   install-deps.sh PACKAGE...    those packages instead
set -euo pipefail

# Building and running pellucor and pellucor-convert. Configuring the build finds GoogleTest and
# Google Benchmark too (small header packages), though make run builds neither tests nor
# benchmarks.
RUN_PACKAGES=(
  cmake ninja-build g++ make pkg-config
  qt6-base-dev libxkbcommon-dev libasound2-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
)

# The tests, the benchmarks and the package besides.
TEST_PACKAGES=(
  libfinance-qif-perl
  # access lists of replaced files, set and read by the tests (setfacl, getfacl)
  acl
  # the journal's tests run the plain-text accounting tools on it
  hledger ledger beancount
  # the desktop program's tests on a real X server: a virtual X server and key input; the
  # clipboard (xclip) and the JSON report (jq) read back where the review's lines are compared
  xvfb xdotool xclip jq
  # make screenshot: the picture of the window in README (convert, without recommended extras,
  # whose fonts would change the program's fixed-pitch font)
  imagemagick
  # fuzzing, sanitizers, memory checks
  clang libclang-rt-14-dev valgrind
  # the Debian package: CPack runs dpkg-shlibdeps (dpkg-dev) on what file finds to be programs;
  # its test checks it with lintian, appstreamcli, desktop-file-validate and man
  dpkg-dev file lintian appstream desktop-file-utils man-db
)

PACKAGES=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}")
# Packages given as arguments are installed instead, the same way (scripts/importers/install.sh).
if [ "${1:-}" = --run ]; then
  PACKAGES=("${RUN_PACKAGES[@]}")
elif [ $# -gt 0 ]; then
  PACKAGES=("$@")
fi

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
