#!/usr/bin/env bash
# Checks that no module includes a header of a layer above its own. Each module may include its
# own headers and those of the modules listed for it below; tests of a module (its tests/ folder)
# may also use the shared test support in testing/, and those listed for them below. Run by ctest as
# "layers_include_only_lower_modules".
#
#   base      Status, Findings, Quoted: below everything
#   money     exact decimals
#   io        line sinks, safe file writing, code pages
#   mym       the readers and their records
#   check     the check of a loaded table against MYM's own figures
#   qif       the QIF format
#   journal   the hledger/ledger journal and the beancount file
#   conversion  the core both fronts drive: loads, check, report, output
#   cli       pellucor-convert
#   pm        the windowing layer (the only module that knows Qt)
#   shell     the desktop program
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

declare -A allowed=(
  [base]="base"
  [money]="money base"
  [io]="io base"
  [mym]="mym money base"
  [check]="check mym money base"
  [qif]="qif mym money io base"
  [journal]="journal check mym money io base"
  [conversion]="conversion journal check qif mym money io base"
  [cli]="cli conversion journal check qif mym money io base"
  [pm]="pm"
  [shell]="shell pm conversion journal check qif mym money io base"
)

# What a module's tests use beyond it: the importer stage writes QIF files to import.
declare -A tests_allowed=(
  [check]="qif"
)

status=0
for module in "${!allowed[@]}"; do
  [ -d "$module" ] || continue
  while IFS= read -r file; do
    ok=" ${allowed[$module]} "
    case "$file" in
      */tests/*) ok="$ok testing ${tests_allowed[$module]:-} " ;;
    esac
    while IFS= read -r included; do
      layer=${included%%/*}
      [ -d "$layer" ] || continue  # a system or library header
      if [[ "$ok" != *" $layer "* ]]; then
        echo "$file includes $included: $module may use only ${allowed[$module]}"
        status=1
      fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  done < <(find "$module" -name '*.cpp' -o -name '*.h')
done
[ "$status" -eq 0 ] && echo "every module includes only its own layer and those below it"
exit "$status"
