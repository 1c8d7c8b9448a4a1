#!/usr/bin/env bash
# Installs a build for the current user alone, without root: the plug-in bundles in the folders
# hosts search in the home folder (~/.lv2/Quenlis.lv2, ~/.vst3/Quenlis.vst3) and the Standalone
# app as ~/.local/bin/quenlis with its menu entry, icon and manual page under ~/.local/share.
#   scripts/install-user.sh [BUILD_FOLDER]            install (BUILD_FOLDER: build/ by default)
#   scripts/install-user.sh --remove [BUILD_FOLDER]   remove what the install put there
# Both go through the build's own install rules (its cmake_install.cmake, as `cmake --install`
# runs them), so the files are the ones a system-wide install lays out under /usr/local or /usr.
# Neither writes into the build folder. The install notes the folders it had to
# make (~/.lv2, ~/.local/share/icons/hicolor/48x48/apps, ...) and the removal takes away those that
# are empty then; folders that were there before, or that hold anything else, stay.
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

# The folders this install made, one a line, for the removal.
made_record=$app_prefix/share/quenlis/install-folders.txt

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# `cmake --install` writes the list of what it installed into the build folder
# (install_manifest_<component>.txt), which this user may not be allowed to write: a build made by
# another user, or a read-only one. The build's own install script runs from a copy in the staging
# folder instead, the same in everything but where that list goes: the working folder.
install_script=$build/cmake_install.cmake
if ! awk '
        /^file\(WRITE ".*\/\$\{CMAKE_INSTALL_MANIFEST\}"$/ {
            print "file(WRITE \"${CMAKE_INSTALL_MANIFEST}\""
            written++
            next
        }
        { print }
        END { exit written == 1 ? 0 : 1 }' "$install_script" > "$stage/cmake_install.cmake"; then
    echo "$install_script does not write its install list where this script expects: install with cmake --install" >&2
    exit 1
fi
mkdir "$stage/lists"

# The plug-in bundles are laid out in a staging prefix first, then each replaces its old copy
# whole, so no file of an earlier version stays behind in a bundle.
components=(lv2 vst3 app)
for component in "${components[@]}"; do
    prefix=$stage
    [ "$component" = app ] && prefix=$stage/app
    (cd "$stage/lists" &&
     cmake -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_COMPONENT="$component" \
           -DCMAKE_INSTALL_DO_STRIP=1 -P "$stage/cmake_install.cmake" >/dev/null)
done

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

    # Deepest first, so a folder emptied by the one before goes too; rmdir leaves any folder
    # that holds something.
    if [ -f "$made_record" ]; then
        made=()
        while IFS= read -r folder; do
            case "$folder" in
                "$HOME"/?*) made+=("$folder") ;;
            esac
        done < "$made_record"
        rm -f "$made_record"
        if [ "${#made[@]}" -gt 0 ]; then
            while IFS= read -r folder; do
                [ -d "$folder" ] && [ ! -L "$folder" ] && rmdir "$folder" 2>/dev/null || true
            done < <(printf '%s\n' "${made[@]}" | sort -r -u)
        fi
    fi
    echo "removed Quenlis from $lv2_dir, $vst3_dir and $app_prefix"
    exit 0
fi

# Notes each folder on the way to these that does not exist yet, below the home folder.
made=()
note_missing_folders() {
    local folder
    for folder in "$@"; do
        while [ "$folder" != "$HOME" ] && [ "$folder" != / ] && [ ! -e "$folder" ]; do
            made+=("$folder")
            folder=$(dirname "$folder")
        done
    done
}
targets=("$lv2_dir" "$vst3_dir" "$(dirname "$made_record")")
for file in "${app_files[@]}"; do
    targets+=("$(dirname "$app_prefix/$file")")
done
note_missing_folders "${targets[@]}"

# An earlier install's folders stay in the record with this one's.
mkdir -p "$(dirname "$made_record")"
{
    if [ -f "$made_record" ]; then cat "$made_record"; fi
    if [ "${#made[@]}" -gt 0 ]; then printf '%s\n' "${made[@]}"; fi
} | sort -u > "$made_record.new"
mv -f "$made_record.new" "$made_record"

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
