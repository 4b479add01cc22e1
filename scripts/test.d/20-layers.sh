#!/usr/bin/env bash
# The layer arrows of DESIGN.md hold on link lines and on includes: a layer links only layers it
# may use, and its files include only headers of the layers it links (directly or through them).
set -euo pipefail
cd "$(dirname "$0")/../.."

layers=(platform document setops access imaging printing views dialogs app tools/lumarex-tool)

# What each layer may use at most, from the arrows (README's table lists them bottom-up).
declare -A may=(
  [platform]=""
  [document]="platform"
  [setops]="platform document"
  [access]="platform document setops"
  [imaging]="platform document setops access"
  [printing]="platform document setops access imaging"
  [views]="platform document setops access imaging printing"
  [dialogs]="platform document setops access imaging printing"
  [app]="platform document setops access imaging printing views dialogs"
  [tools/lumarex-tool]="platform document setops access imaging printing"
)
# Layers that may not see widgets or painting, not even through a module-qualified include.
core="platform document setops access"

# Lumarex::Setops -> setops
links_of() {
  tr '\n' ' ' <"$1/CMakeLists.txt" |
    grep -oE '(lumarex_layer|target_link_libraries)\([^)]*\)' |
    grep -oE 'Lumarex::[A-Za-z]+' | sed 's/Lumarex:://' | tr '[:upper:]' '[:lower:]' |
    grep -vxF "$(basename "$1")" | sort -u || true
}

declare -A direct
for l in "${layers[@]}"; do
  direct[$l]="$(links_of "$l" | tr '\n' ' ')"
done

closure() {
  local todo=("$1") seen=" " l d
  while [ ${#todo[@]} -gt 0 ]; do
    l=${todo[0]}
    todo=("${todo[@]:1}")
    for d in ${direct[$l]:-}; do
      case "$seen" in *" $d "*) ;; *) seen="$seen$d " todo+=("$d") ;; esac
    done
  done
  echo "$seen"
}

faults=()
for l in "${layers[@]}"; do
  for d in ${direct[$l]}; do
    case " ${may[$l]} " in
      *" $d "*) ;;
      *) faults+=("$l/CMakeLists.txt links $d, which $l may not use") ;;
    esac
  done
  usable=" $(basename "$l") $(closure "$l") "
  files=$(git ls-files "$l/*.cpp" "$l/*.h" 2>/dev/null || find "$l" -name '*.cpp' -o -name '*.h')
  [ -n "$files" ] || continue
  include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]*)[">]'
  while IFS=: read -r f line text; do
    [[ $text =~ $include_re ]] || continue
    target=${BASH_REMATCH[1]}
    case "$target" in
      ../* | */../*)
        faults+=("$f:$line includes $target: name headers from the source root")
        continue
        ;;
    esac
    top=${target%%/*}
    [ "$top" != "$target" ] || continue
    [ "$top" = tools ] && top=tools/lumarex-tool
    case " ${layers[*]} " in
      *" $top "*)
        case "$usable" in
          *" $(basename "$top") "*) ;;
          *) faults+=("$f:$line includes $target, but $l does not link $top") ;;
        esac
        ;;
    esac
    case " $core " in
      *" $l "*)
        case "$target" in
          QtGui/* | QtWidgets/* | QtSvg/* | QtPrintSupport/* | QtSvgWidgets/*)
            faults+=("$f:$line includes $target: core layers use QtCore only")
            ;;
        esac
        ;;
    esac
  done < <(grep -nHE '^[[:space:]]*#[[:space:]]*include' $files || true)
done

if [ ${#faults[@]} -gt 0 ]; then
  printf '%s\n' "${faults[@]}"
  exit 1
fi
echo "layers: the includes and link lines of ${#layers[@]} layers follow the arrows"
