#!/usr/bin/env bash
# tst_includedirection SOURCES-DIR
#
# Sources/ depends one way: app -> updater -> platform -> core, and the command
# (launcher) -> core. A file may include headers of its own folder and of those below it,
# never of one above it. Core includes neither Qt nor a window system, and only
# platform/x11 includes X11 or xcb headers, only platform/wayland Wayland's.
#
# Our headers are included by their file name alone, so the folder a name belongs to is
# found from the tree: two headers of one name are a failure too. Names not in the tree
# (generated protocol headers, moc output) are not ours to check.
#
# Prints every include that breaks a rule, and fails if there is one.
set -euo pipefail

sources=${1:?usage: tst_includedirection SOURCES-DIR}
cd "$sources"

declare -A allowed=(
  [core]="core"
  [platform]="platform core"
  [updater]="updater platform core"
  [app]="app updater platform core"
  [launcher]="launcher core"
)

failures=0
fail() {
  echo "$1"
  failures=$((failures + 1))
}

# Where each header of ours lives.
declare -A home
while IFS= read -r header; do
  name=${header##*/}
  if [[ -n ${home[$name]:-} ]]; then
    fail "$header: another header of this name is ${home[$name]}"
  fi
  home[$name]=$header
done < <(find "${!allowed[@]}" -name '*.h' | sort)

files=0
checked=0
while IFS= read -r file; do
  files=$((files + 1))
  layer=${file%%/*}
  while IFS= read -r line; do
    number=${line%%:*}
    text=${line#*:}
    if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
      name=${BASH_REMATCH[1]##*/}
      target=${home[$name]:-}
      [[ -n $target ]] || continue
      checked=$((checked + 1))
      to=${target%%/*}
      if [[ " ${allowed[$layer]} " != *" $to "* ]]; then
        fail "$file:$number: includes $target: $layer may include only ${allowed[$layer]// /, }"
      fi
    elif [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
      system=${BASH_REMATCH[1]}
      if [[ $layer == core && $system =~ ^(Q|xcb/|X11/|wayland-|xkbcommon/) ]]; then
        fail "$file:$number: includes <$system>: core includes neither Qt nor a window system"
      fi
      if [[ $system =~ ^(xcb/|X11/) && $file != platform/x11/* ]]; then
        fail "$file:$number: includes <$system>: only platform/x11 includes X11 or xcb headers"
      fi
      if [[ $system =~ ^wayland- && $file != platform/wayland/* ]]; then
        fail "$file:$number: includes <$system>: only platform/wayland includes Wayland headers"
      fi
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find "${!allowed[@]}" \( -name '*.h' -o -name '*.cpp' \) | sort)

if ((failures > 0)); then
  echo "include direction: $failures includes against the rules, in $files files"
  exit 1
fi
echo "include direction: $files files, $checked includes of our own headers, every one downwards or within its folder"
