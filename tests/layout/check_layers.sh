#!/usr/bin/env bash
# The folders of src/ build on each other in one order:
#   io, numerics, time, earth, orbit, product, report, compare, quelmar
# and a folder includes only its own headers and those of the folders before
# it. Prints every include that breaks the order and fails; silent otherwise.
set -euo pipefail
src=${1:?usage: check_layers.sh SRC_DIR}
layers=(io numerics time earth orbit product report compare quelmar)

rank() {  # folder name -> its place in the order, or nothing when it is no layer
  local i
  for i in "${!layers[@]}"; do
    [ "${layers[$i]}" = "$1" ] && echo "$i" && return
  done
  return 0
}

status=0
for dir in "$src"/*/; do
  folder=$(basename "$dir")
  own=$(rank "$folder")
  [ -z "$own" ] && continue   # not a layer of the library (the sample generator)
  while IFS=: read -r file _ included; do
    target=${included%%/*}
    [ "$target" = "$included" ] && continue   # a header of the same folder
    theirs=$(rank "$target")
    if [ -z "$theirs" ] || [ "$theirs" -gt "$own" ]; then
      echo "$file includes $included: $folder may include only ${layers[*]:0:$((own + 1))}"
      status=1
    fi
  done < <(grep -Ho '^#include "[^"]*"' "$dir"*.?pp | sed 's/#include "\(.*\)"/\1/' |
           awk -F: '{ print $1 ":" "x" ":" $2 }' | grep -v ':version.hpp$' || true)
done
exit $status
