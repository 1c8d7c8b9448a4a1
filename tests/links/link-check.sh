#!/usr/bin/env bash
# Checks which shared libraries a binary loads, directly or through another (as ldd lists them):
#   link-check.sh <binary> with|without <pattern> [<binary> with|without <pattern> ...]
# the pattern an extended regular expression on the libraries' file names.
set -euo pipefail

status=0
while (( $# >= 3 )); do
    binary=$1 rule=$2 pattern=$3
    shift 3
    libraries=$(ldd "$binary" | awk '{ print $1 }')
    found=$(grep -E "$pattern" <<<"$libraries" | tr '\n' ' ' || true)
    case "$rule" in
        with)    [[ -n $found ]] || { echo "$(basename "$binary") loads nothing like $pattern"; status=1; } ;;
        without) [[ -z $found ]] || { echo "$(basename "$binary") loads $found"; status=1; } ;;
        *)       echo "unknown rule: $rule" >&2; exit 2 ;;
    esac
done
(( $# == 0 )) || { echo "arguments left over: $*" >&2; exit 2; }
exit $status
