#!/usr/bin/env bash
# Every include between the folders of ui/ points to the same floor or one below, never both ways
# between two folders, and below ui/ only the plug-in's editor factory includes it. Prints the
# folder-to-folder includes.
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

declare -A floor=([base]=0 [views]=1 [library]=1 [listen]=1 [sheets]=1 [shell]=2)
status=0

for dir in ui/*/; do
    from=$(basename "$dir")
    [[ -v floor[$from] ]] || { echo "ui/$from has no floor"; status=1; continue; }
    while IFS=: read -r file to; do
        if [[ ! -v floor[$to] ]] || (( floor[$to] > floor[$from] )); then
            echo "upward: $file includes ui/$to/"
            status=1
        fi
    done < <(grep -oE '#include ["<]ui/[a-z]+/' "$dir"*.h "$dir"*.cpp | sed -E 's|#include ["<]ui/||; s|/$||')
done

while IFS= read -r file; do
    [[ $file == plugin/EditorFactory.cpp ]] || { echo "outside ui/: $file includes ui/"; status=1; }
done < <(grep -lE '#include ["<]ui/' -r engine library plugin || true)

pairs=$(grep -oE '#include ["<]ui/[a-z]+/' ui/*/*.h ui/*/*.cpp \
    | sed -E 's|^ui/([a-z]+)/[^:]*:#include ["<]ui/([a-z]+)/|\1 -> \2|' | awk '$1 != $3' | sort | uniq -c)
echo "$pairs"

# Folders on one floor may include each other's headers one way only.
while read -r _ from _ to; do
    if grep -qE " $to -> $from\$" <<<"$pairs"; then
        echo "both ways: ui/$from and ui/$to"
        status=1
    fi
done <<<"$pairs"
exit $status
