#!/usr/bin/env bash
# Every include between the folders of ui/ points to the same floor or one below, and below ui/
# only the plug-in's editor factory includes it. Prints the folder-to-folder includes.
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

grep -oE '#include ["<]ui/[a-z]+/' ui/*/*.h ui/*/*.cpp \
    | sed -E 's|^ui/([a-z]+)/[^:]*:#include ["<]ui/([a-z]+)/|\1 -> \2|' | awk '$1 != $3' | sort | uniq -c
exit $status
