#!/usr/bin/env bash
# The installed completion of lumarex-tool: commands, options, their values and file names of the
# kind each argument takes; and no command or option of `lumarex-tool --help` left out.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/installed-prefix.sh" "$1"
need share/bash-completion/completions/lumarex-tool
[ "$fail" -eq 0 ] || exit 1
completion=$prefix/share/bash-completion/completions/lumarex-tool

# bash-completion's helpers (_init_completion, _filedir), as an interactive shell has them.
# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion
# shellcheck disable=SC1090
source "$completion"

cd "$work"
mkdir folder Other.dir
touch set.lmx OLD.LMX data.csv base.mdb BASE.MDB set.json photo.jpg sheet.pdf notes.txt

# complete LINE: the replies for the line with the cursor at its end, sorted, on one line.
complete_line() {
  local line=$1
  COMP_LINE=$line
  COMP_POINT=${#line}
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _lumarex_tool lumarex-tool "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'
}
expect() {
  local got
  got=$(complete_line "$1")
  if [ "$got" != "$2" ]; then
    echo "'$1': got '$got', expected '$2'"
    fail=1
  fi
}

# Directories are offered wherever a file is, to walk into.
expect "lumarex-tool " "dump duplicates export-access export-csv facts fill-metadata filter gallery import-access import-csv make pdf relink scan sort xmp-read xmp-write"
expect "lumarex-tool im" "import-access import-csv"
expect "lumarex-tool du" "dump duplicates"
expect "lumarex-tool duplicates " "OLD.LMX Other.dir folder set.lmx"
expect "lumarex-tool duplicates folder -" "--near"
expect "lumarex-tool -" "--help"
expect "lumarex-tool dump " "OLD.LMX Other.dir folder set.lmx"
expect "lumarex-tool make " "Other.dir folder set.json"
expect "lumarex-tool make set.json " "OLD.LMX Other.dir folder set.lmx"
expect "lumarex-tool export-csv set.lmx " "Other.dir data.csv folder"
expect "lumarex-tool export-csv set.lmx out.csv --sep " ", ; tab"
expect "lumarex-tool import-csv --sep tab set.lmx " "Other.dir data.csv folder"
expect "lumarex-tool import-access set.lmx " "BASE.MDB Other.dir base.mdb folder"
expect "lumarex-tool import-access set.lmx base.mdb " ""
expect "lumarex-tool relink set.lmx folder out.lmx --f" "--force"
expect "lumarex-tool relink set.lmx folder out.lmx --force --" ""
expect "lumarex-tool import-access set.lmx base.mdb Pictures " "OLD.LMX Other.dir folder set.lmx"
expect "lumarex-tool pdf set.lmx " "Other.dir folder sheet.pdf"
expect "lumarex-tool pdf set.lmx out.pdf -" "--landscape"
expect "lumarex-tool gallery " "OLD.LMX Other.dir folder set.lmx"
expect "lumarex-tool gallery set.lmx " "Other.dir folder"
expect "lumarex-tool gallery set.lmx folder --" "--format --side --title"
expect "lumarex-tool gallery set.lmx folder --format " "jpeg webp"
expect "lumarex-tool gallery set.lmx folder --title " ""
expect "lumarex-tool relink set.lmx " "Other.dir folder"
expect "lumarex-tool relink set.lmx fol" "folder"
expect "lumarex-tool scan " "Other.dir folder"
expect "lumarex-tool scan folder -" "--ext"
expect "lumarex-tool scan --ext " ""
expect "lumarex-tool facts " "BASE.MDB OLD.LMX Other.dir base.mdb data.csv folder notes.txt photo.jpg set.json set.lmx sheet.pdf"
expect "lumarex-tool facts photo.jpg no" "notes.txt"
expect "lumarex-tool facts -" "--set"
expect "lumarex-tool facts photo.jpg -" ""
expect "lumarex-tool facts --set " "OLD.LMX Other.dir folder set.lmx"
expect "lumarex-tool facts --set set.lmx " ""
expect "lumarex-tool sort set.lmx out.lmx --" "--case --desc --field --force --kind"
expect "lumarex-tool sort set.lmx out.lmx --field 2 --desc --" "--case --force --kind"
expect "lumarex-tool sort set.lmx out.lmx --kind " "date number text"
expect "lumarex-tool sort --field 1" "1 10 11 12 13"
expect "lumarex-tool fill-metadata set.lmx --field 1" "1 10 11 12"
expect "lumarex-tool fill-metadata set.lmx --source " "camera date datetime exposure gps keywords lens title"
expect "lumarex-tool fill-metadata set.lmx --field 2 --source gps " "OLD.LMX Other.dir folder set.lmx"
expect "lumarex-tool filter set.lmx out.lmx --op " "0 1 2 3 4 5"
expect "lumarex-tool filter set.lmx out.lmx --value " ""
expect "lumarex-tool filter set.lmx out.lmx --" "--case --field --force --kind --op --value"
expect "lumarex-tool xmp-write " "OLD.LMX Other.dir folder set.lmx"
expect "lumarex-tool xmp-write set.lmx --map 2=dc:title -" "--embed --map"
expect "lumarex-tool xmp-write set.lmx --map 1" "10= 11= 12= 1="
# bash puts back only what follows the word's last colon.
expect "lumarex-tool xmp-write set.lmx --map 3=photoshop:C" "City Country"
expect "lumarex-tool xmp-write set.lmx --map 3=dc:s" "subject"
expect "lumarex-tool xmp-read set.lmx --map 2=none " "OLD.LMX Other.dir folder set.lmx"
expect "lumarex-tool xmp-read set.lmx out.lmx --" "--force --map"
expect "lumarex-tool unknown " ""

# Every command and option that the tool itself lists is completed.
help=$("$prefix/bin/lumarex-tool" --help 2>/dev/null)
commands=$(sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p' <<<"$help" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
[ -n "$commands" ] || { echo "no commands in lumarex-tool --help"; fail=1; }
expect "lumarex-tool " "$commands"
while read -r command usage; do
  for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$usage" | sort -u); do
    case " $(complete_line "lumarex-tool $command --") " in
      *" $option "*) ;;
      *) [ "$command $option" = "facts --set" ] ||
        { echo "lumarex-tool $command: $option is not completed"; fail=1; } ;;
    esac
  done
done < <(sed -n 's/^  \([a-z][a-z-]*\) \(.*\)/\1 \2/p' <<<"$help")

[ "$fail" -eq 0 ]
echo "completion check passed"
