#!/usr/bin/env bash
# Imports a QIF file with a finance program's own importer, without a display, and prints each
# account the import leaves (not income, expense or equity categories), sorted by name, one line
# each:
#   NAME <TAB> BALANCE <TAB> SPLITS
# BALANCE with two decimals; SPLITS the number of the account's splits (GnuCash, KMyMoney) or
# operations (skrooge, HomeBank).
#
#   import-qif.sh gnucash FILE.qif   GnuCash's QIF importer, through its Scheme modules (guile)
#   import-qif.sh skrooge FILE.qif   skrooge's skroogeconvert, into an SQLite file read by sqlite3
#   import-qif.sh kmymoney FILE.qif  KMyMoney's File > Import > QIF on a virtual X server
#                                    (desktop-import.sh), its book (.kmy, gzip XML) read back
#   import-qif.sh homebank FILE.qif  HomeBank's File > Import on a virtual X server
#                                    (desktop-import.sh), its book (.xhb, XML) read back
#   import-qif.sh [--] PROGRAM FILE  "--" ends the options: any FILE, "-x.qif" or "--help" too
#   import-qif.sh --help             this usage
#
# Each run uses a home folder of its own, so that no saved account mapping or setting of the user
# takes part. Exit status 1 when the program is missing or the import fails, 2 on a usage error.
set -euo pipefail

usage="usage: $0 [--] gnucash|skrooge|kmymoney|homebank FILE.qif"
args=()
options=true
for arg in "$@"; do
  if $options && [ "$arg" = -- ]; then
    options=false
  elif $options && { [ "$arg" = --help ] || [ "$arg" = -h ]; }; then
    echo "$usage"
    exit 0
  elif $options && [ "${arg:0:1}" = - ] && [ "$arg" != - ]; then
    echo "import-qif: unknown option '$arg' (give '--' before a file name that begins with '-')" >&2
    echo "$usage" >&2
    exit 2
  else
    args+=("$arg")
  fi
done
if [ ${#args[@]} -ne 2 ]; then
  echo "$usage" >&2
  exit 2
fi
program=${args[0]}
if [ ! -f "${args[1]}" ]; then
  echo "import-qif: no such file: '${args[1]}'" >&2
  exit 1
fi
# An absolute name: no program below can take it for an option.
qif=$(realpath -- "${args[1]}")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/home" "$work/runtime"
# GnuCash leaves a transaction log (translog.*.log) in the folder it runs in: the work folder.
cd "$work"
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_DATA_HOME=$work/home/.local/share \
  XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export LC_ALL=C.UTF-8

# KMyMoney and HomeBank are driven through their windows, and on a loaded machine a key can reach
# a window before it is ready for it. Such a slip is not the program's word on the file, so a
# failed import is tried once more from a fresh start; a file the program refuses fails twice.
desktop_import() {
  if bash "$here/desktop-import.sh" "$@"; then
    return 0
  fi
  echo "import-qif: $1's import failed; trying it once more" >&2
  rm -rf "$3" "$work/home" "$work/runtime"
  mkdir -m 700 "$work/home" "$work/runtime"
  bash "$here/desktop-import.sh" "$@"
}

case $program in
  gnucash)
    libs=$(dirname "$(dpkg -L gnucash 2>/dev/null | grep -m1 '/libgnc-engine\.so$' || true)")
    if [ "$libs" = . ] || ! command -v guile >/dev/null; then
      echo "import-qif: GnuCash (with guile) is not installed" >&2
      exit 1
    fi
    LD_LIBRARY_PATH=$libs guile --no-auto-compile "$here/gnucash-import.scm" "$qif" \
      2>"$work/log" >"$work/out" || { cat "$work/log" >&2; exit 1; }
    ;;
  skrooge)
    if ! command -v skroogeconvert >/dev/null || ! command -v sqlite3 >/dev/null; then
      echo "import-qif: skroogeconvert or sqlite3 is not installed" >&2
      exit 1
    fi
    # No display, no session bus: the offscreen platform.
    if ! QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=disabled: \
      skroogeconvert --in "$qif" --out "$work/out.sqlite" >"$work/log" 2>&1 ||
      ! grep -q SUCCESSFUL "$work/log"; then
      cat "$work/log" >&2
      exit 1
    fi
    # An operation's value is the sum of its suboperations; sums are taken in cents.
    sqlite3 -separator $'\t' "$work/out.sqlite" "
      SELECT a.t_name,
             printf('%.2f', COALESCE((SELECT SUM(CAST(ROUND(s.f_value * 100) AS INTEGER))
                                      FROM operation o JOIN suboperation s ON s.rd_operation_id = o.id
                                      WHERE o.rd_account_id = a.id AND o.t_template = 'N'), 0) / 100.0),
             (SELECT COUNT(*) FROM operation o WHERE o.rd_account_id = a.id AND o.t_template = 'N')
      FROM account a;" >"$work/out"
    ;;
  kmymoney)
    for tool in kmymoney Xvfb xdotool; do
      command -v "$tool" >/dev/null || { echo "import-qif: $tool is not installed" >&2; exit 1; }
    done
    desktop_import kmymoney "$qif" "$work/book.kmy"
    # Every account but the top-level ones, income, expense and equity categories (types 12, 13,
    # 16): the sum of its splits' shares (fractions such as -4520/100) and their number.
    gzip -dc "$work/book.kmy" | perl -ne '
      sub text { my $t = shift; $t =~ s/&lt;/</g; $t =~ s/&gt;/>/g; $t =~ s/&quot;/"/g;
                 $t =~ s/&apos;/\x27/g; $t =~ s/&amp;/&/g; return $t; }
      if (/<ACCOUNT\s/) {
        my ($id) = /\sid="([^"]*)"/; my ($type) = /\stype="(\d+)"/; my ($name) = /\sname="([^"]*)"/;
        next if $id =~ /^AStd::/ || $type == 12 || $type == 13 || $type == 16;
        $name{$id} = text($name); $cents{$id} = 0; $splits{$id} = 0;
      }
      if (/<SPLIT\s/) {
        my ($account) = /\saccount="([^"]*)"/; my ($n, $d) = /\sshares="(-?\d+)\/(\d+)"/;
        $cents{$account} += $n * 100 / $d; $splits{$account}++;
      }
      END {
        for my $id (keys %name) {
          my $c = $cents{$id}; my $sign = $c < 0 ? "-" : ""; $c = abs($c);
          printf "%s\t%s%d.%02d\t%d\n", $name{$id}, $sign, int($c / 100), $c % 100, $splits{$id};
        }
      }' >"$work/out"
    ;;
  homebank)
    for tool in homebank Xvfb xdotool; do
      command -v "$tool" >/dev/null || { echo "import-qif: $tool is not installed" >&2; exit 1; }
    done
    desktop_import homebank "$qif" "$work/book.xhb"
    # Every account: its initial balance and the amounts of its operations, and their number.
    perl -ne '
      sub text { my $t = shift; $t =~ s/&lt;/</g; $t =~ s/&gt;/>/g; $t =~ s/&quot;/"/g;
                 $t =~ s/&apos;/\x27/g; $t =~ s/&amp;/&/g; return $t; }
      sub cents { my $v = shift; return int($v * 100 + ($v < 0 ? -0.5 : 0.5)); }
      if (/<account\s/) {
        my ($key) = /\skey="(\d+)"/; my ($name) = /\sname="([^"]*)"/; my ($initial) = /\sinitial="([^"]*)"/;
        $name{$key} = text($name); $cents{$key} = cents($initial // 0); $ops{$key} = 0;
      }
      if (/<ope\s/) {
        my ($account) = /\saccount="(\d+)"/; my ($amount) = /\samount="([^"]*)"/;
        $cents{$account} += cents($amount); $ops{$account}++;
      }
      END {
        for my $key (keys %name) {
          my $c = $cents{$key}; my $sign = $c < 0 ? "-" : ""; $c = abs($c);
          printf "%s\t%s%d.%02d\t%d\n", $name{$key}, $sign, int($c / 100), $c % 100, $ops{$key};
        }
      }' "$work/book.xhb" >"$work/out"
    ;;
  *)
    echo "import-qif: unknown program '$program' (gnucash, skrooge, kmymoney or homebank)" >&2
    exit 2
    ;;
esac
LC_ALL=C sort "$work/out"
