#!/usr/bin/env bash
# The layers of the tree include only downward: engine, then library, then plugin, then ui, then
# formats (the one place that puts the processor and the editor together). Prints how many
# includes each layer makes of each lower one.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

layers=(engine library plugin ui formats)
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

status=0
declare -A counts
for from in "${layers[@]}"; do
    [[ -d $from ]] || { echo "missing layer: $from/"; status=1; continue; }
    while IFS=: read -r file to; do
        if (( rank[$to] > rank[$from] )); then
            echo "upward: $file includes $to/"
            status=1
        elif [[ $to != "$from" ]]; then
            counts["$from -> $to"]=$(( ${counts["$from -> $to"]:-0} + 1 ))
        fi
    done < <(grep -roE --include='*.h' --include='*.cpp' \
                  "#include [\"<]($(IFS='|'; echo "${layers[*]}"))/" "$from" \
             | sed -E 's|#include ["<]||; s|/$||')
done

# Resources are data and the tools that make it: they include none of the layers.
if grep -rlE --include='*.h' --include='*.cpp' --include='*.in' \
        "#include [\"<]($(IFS='|'; echo "${layers[*]}"))/" resources; then
    echo "resources/ includes a layer"
    status=1
fi

for pair in "${!counts[@]}"; do echo "${counts[$pair]} $pair"; done | sort -k2
exit $status
