#!/usr/bin/env bash
# Every include between the folders of ui/ points to the same floor or one below, never both ways
# between two folders. The views' shared folder stands below the tonal and meter views, which never
# include each other. Prints the folder-to-folder includes.
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

declare -A floor=([base]=0 [views]=1 [views/tonal]=2 [views/meters]=2
                  [library]=2 [listen]=2 [sheets]=2 [shell]=3)
include='#include ["<]ui/(views/[a-z]+|[a-z]+)/'
status=0

# The folder of ui/ an include names, from "file:#include "ui/<folder>/...".
includes() {
    grep -oE "$include" "$@" /dev/null | sed -E 's|#include ["<]ui/||; s|/$||' || true
}

folders=()
for dir in ui/*/ ui/views/*/; do
    from=${dir#ui/}
    from=${from%/}
    folders+=("$from")
    [[ -v floor[$from] ]] || { echo "ui/$from has no floor"; status=1; continue; }
    while IFS=: read -r file to; do
        if [[ ! -v floor[$to] ]] || (( floor[$to] > floor[$from] )); then
            echo "upward: $file includes ui/$to/"
            status=1
        elif [[ $from == views/* && $to == views/* && $to != "$from" ]]; then
            echo "across the views: $file includes ui/$to/"
            status=1
        fi
    done < <(includes "$dir"*.h "$dir"*.cpp)
done

pairs=$(for from in "${folders[@]}"; do
            includes ui/"$from"/*.h ui/"$from"/*.cpp | cut -d: -f2 | awk -v f="$from" '$1 != f { print f " -> " $1 }'
        done | sort | uniq -c)
echo "$pairs"

# Folders on one floor may include each other's headers one way only.
while read -r _ from _ to; do
    if grep -qE " $to -> $from\$" <<<"$pairs"; then
        echo "both ways: ui/$from and ui/$to"
        status=1
    fi
done <<<"$pairs"
exit $status
