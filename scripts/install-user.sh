#!/usr/bin/env bash
# Installs a build for the current user alone, without root: the plug-in bundles in the folders
# hosts search in the home folder (~/.lv2/Quenlis.lv2, ~/.vst3/Quenlis.vst3) and the Standalone
# app as ~/.local/bin/quenlis with its menu entry, icon and manual page under ~/.local/share.
#   scripts/install-user.sh [BUILD_FOLDER]            install (BUILD_FOLDER: build/ by default)
#   scripts/install-user.sh --remove [BUILD_FOLDER]   remove what the install put there
# Both go through the build's own install rules (`cmake --install`), so the files are the ones a
# system-wide install lays out under /usr/local or /usr.
set -euo pipefail

remove=0
if [ "${1:-}" = --remove ]; then
    remove=1
    shift
fi
build=${1:-$(dirname "$0")/../build}

if [ ! -f "$build/CMakeCache.txt" ]; then
    echo "no build in $build: build first (scripts/build.sh release)" >&2
    exit 1
fi
if [ -z "${HOME:-}" ] || [ ! -d "$HOME" ]; then
    echo "HOME is not a folder" >&2
    exit 1
fi

lv2_dir=$HOME/.lv2
vst3_dir=$HOME/.vst3
app_prefix=$HOME/.local

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# The plug-in bundles are laid out in a staging prefix first, then each replaces its old copy
# whole, so no file of an earlier version stays behind in a bundle.
cmake --install "$build" --prefix "$stage" --component lv2 --strip >/dev/null
cmake --install "$build" --prefix "$stage" --component vst3 --strip >/dev/null
cmake --install "$build" --prefix "$stage/app" --component app --strip >/dev/null

app_files=()
while IFS= read -r -d '' file; do
    app_files+=("${file#"$stage/app/"}")
done < <(find "$stage/app" \( -type f -o -type l \) -print0)

if [ "$remove" = 1 ]; then
    rm -rf "$lv2_dir/Quenlis.lv2" "$vst3_dir/Quenlis.vst3"
    for file in "${app_files[@]}"; do
        rm -f "$app_prefix/$file"
    done
    rmdir "$app_prefix/share/doc/quenlis" 2>/dev/null || true
    echo "removed Quenlis from $lv2_dir, $vst3_dir and $app_prefix"
    exit 0
fi

mkdir -p "$lv2_dir" "$vst3_dir"
rm -rf "$lv2_dir/Quenlis.lv2" "$vst3_dir/Quenlis.vst3"
mv "$stage/lib/lv2/Quenlis.lv2" "$lv2_dir/"
mv "$stage/lib/vst3/Quenlis.vst3" "$vst3_dir/"

# ~/.local/bin is on the search path only from the next login on, and not in every desktop
# session: the menu entry names the program by its full path where the path can be quoted.
desktop=$stage/app/share/applications/quenlis.desktop
program=$app_prefix/bin/quenlis
case "$program" in
    *[\"\`\$\\%\|\&]*) ;;
    *) sed -i "s|^Exec=quenlis\$|Exec=\"$program\"|" "$desktop" ;;
esac

# Each file is replaced by a rename, which also works while the app is running.
for file in "${app_files[@]}"; do
    mkdir -p "$(dirname "$app_prefix/$file")"
    cp -P --preserve=mode "$stage/app/$file" "$app_prefix/$file.new"
    mv -f "$app_prefix/$file.new" "$app_prefix/$file"
done

echo "installed Quenlis: $lv2_dir/Quenlis.lv2, $vst3_dir/Quenlis.vst3, $program"
