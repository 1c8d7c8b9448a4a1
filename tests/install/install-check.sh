#!/usr/bin/env bash
# Installs the build into a temporary prefix as `cmake --install` does for users and packagers,
# and checks what hosts and desktops rely on: the layout, no path of this machine in any installed
# file, lilv finding the plug-in there and still after the prefix has moved, and the per-user
# install script's folders, also from a build folder it cannot write.
#   install-check.sh BUILD_FOLDER SOURCE_FOLDER LV2_URI VST3_ARCH_FOLDER "ICON_SIZES"
set -euo pipefail

build=$(realpath "$1")
source=$(realpath "$2")
uri=$3
arch=$4
read -r -a sizes <<< "$5"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

work=$(mktemp -d)
locked=""
cleanup() {
    if [ -n "$locked" ]; then
        if [ "$(id -u)" = 0 ]; then chattr -i "$locked"; else chmod u+w "$locked"; fi
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# --- cmake --install into a prefix -------------------------------------------------------------
prefix=$work/usr

# cmake --install lists what it installed in the build folder: put back as it was.
manifest=$build/install_manifest.txt
if [ -e "$manifest" ]; then
    cp -p "$manifest" "$work/"
fi
installed=0
cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 || installed=$?
if [ -e "$work/install_manifest.txt" ]; then
    mv -f "$work/install_manifest.txt" "$manifest"
else
    rm -f "$manifest"
fi
if [ "$installed" != 0 ]; then
    cat "$work/install.log" >&2
    echo "FAIL: cmake --install" >&2
    exit 1
fi

expected=(
    bin/quenlis
    lib/lv2/Quenlis.lv2/dsp.ttl
    lib/lv2/Quenlis.lv2/libQuenlis.so
    lib/lv2/Quenlis.lv2/manifest.ttl
    lib/lv2/Quenlis.lv2/ui.ttl
    "lib/vst3/Quenlis.vst3/Contents/$arch/Quenlis.so"
    share/applications/quenlis.desktop
    share/doc/quenlis/changelog.gz
    share/doc/quenlis/copyright
    share/man/man1/quenlis.1.gz
)
for size in "${sizes[@]}"; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/quenlis.png")
done

# Exactly these files: none of the build's own libraries, tests or tools.
if ! diff <(printf '%s\n' "${expected[@]}" | sort) \
          <(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) > "$work/layout.diff"; then
    fail "installed files differ from the layout (< expected, > installed):"
    cat "$work/layout.diff" >&2
fi

[ -x "$prefix/bin/quenlis" ] || fail "bin/quenlis is not executable"

# Each icon is as large as its theme folder says.
for size in "${sizes[@]}"; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/quenlis.png
    [ -f "$icon" ] || continue
    read -r -d '' -a header < <(od -An -tu1 -N24 "$icon") || true
    signature="${header[1]} ${header[2]} ${header[3]}"
    width=$(( (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19] ))
    height=$(( (header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23] ))
    [ "$signature" = "80 78 71" ] || fail "$icon is not a PNG file"
    [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "$icon is ${width}x${height}, not ${size}x${size}"
done

# The menu entry starts the installed program and names the installed icon.
desktop=$prefix/share/applications/quenlis.desktop
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Type)" = Application ] || fail "desktop entry: Type is not Application"
[ "$(entry Exec)" = quenlis ] || fail "desktop entry: Exec is '$(entry Exec)', not the installed quenlis"
[ "$(entry Icon)" = quenlis ] || fail "desktop entry: Icon is '$(entry Icon)', not the installed quenlis icon"
[ -n "$(entry Categories)" ] || fail "desktop entry: no Categories"

gzip -t "$prefix/share/man/man1/quenlis.1.gz" "$prefix/share/doc/quenlis/changelog.gz" || fail "a compressed document is damaged"
grep -q "License: GPL-3" "$prefix/share/doc/quenlis/copyright" || fail "the copyright file does not name the GPL version 3"

# Programs and plug-ins find their libraries in the system folders alone, and no installed file,
# binary or text, names a folder of this machine's checkout or build.
elves=("$prefix/bin/quenlis" "$prefix/lib/lv2/Quenlis.lv2/libQuenlis.so" "$prefix/lib/vst3/Quenlis.vst3/Contents/$arch/Quenlis.so")
for elf in "${elves[@]}"; do
    [ -f "$elf" ] || continue
    if readelf -d "$elf" | grep -E '\((RPATH|RUNPATH)\)'; then
        fail "$elf carries a library search path"
    fi
    if ldd "$elf" | grep 'not found'; then
        fail "$elf needs a library that is not installed"
    fi
done
for folder in "$build" "$source"; do
    if grep -rlF -- "$folder" "$prefix" > "$work/paths.txt"; then
        fail "installed files name $folder:"
        cat "$work/paths.txt" >&2
    fi
done

# lilv lists the plug-in from the prefix, and again after the whole prefix has moved.
found_in() {
    LV2_PATH=$1 lv2ls | grep -qxF -- "$uri"
}
found_in "$prefix/lib/lv2" || fail "lv2ls does not list $uri in $prefix/lib/lv2"
mv "$prefix" "$work/moved"
found_in "$work/moved/lib/lv2" || fail "lv2ls does not list $uri once the prefix has moved"
binary=$(LV2_PATH=$work/moved/lib/lv2 lv2info "$uri" |
         awk '/^[[:space:]]*Binary:/ && !found { sub(/^[[:space:]]*Binary:[[:space:]]*file:\/\//, ""); print; found = 1 }')
[ "$binary" = "$work/moved/lib/lv2/Quenlis.lv2/libQuenlis.so" ] || fail "lv2info's binary is '$binary'"

# --- per-user install -------------------------------------------------------------------------
# A home with folders of its own on the install's paths: an empty one and one with a file.
home=$work/home
mkdir -p "$home/.local/bin" "$home/.local/share/applications"
echo "[Desktop Entry]" > "$home/.local/share/applications/other.desktop"
tree() {
    (cd "$1" && find . -printf '%y %m %p\n' | sort)
}
tree "$home" > "$work/home-before.txt"
build_lists() {
    (cd "$build" && find . -maxdepth 1 -name 'install_manifest*' -printf '%p %s %T@\n' | sort)
}
build_lists > "$work/build-before.txt"

if ! HOME=$home "$source/scripts/install-user.sh" "$build" > "$work/user.log" 2>&1; then
    cat "$work/user.log" >&2
    fail "scripts/install-user.sh"
fi
for file in .lv2/Quenlis.lv2/manifest.ttl .lv2/Quenlis.lv2/libQuenlis.so \
            ".vst3/Quenlis.vst3/Contents/$arch/Quenlis.so" .local/bin/quenlis \
            .local/share/applications/quenlis.desktop .local/share/icons/hicolor/48x48/apps/quenlis.png; do
    [ -f "$home/$file" ] || fail "per-user install: no ~/$file"
done
[ -x "$home/.local/bin/quenlis" ] || fail "per-user install: ~/.local/bin/quenlis is not executable"
grep -qxF "Exec=\"$home/.local/bin/quenlis\"" "$home/.local/share/applications/quenlis.desktop" ||
    fail "per-user desktop entry does not start ~/.local/bin/quenlis"
found_in "$home/.lv2" || fail "lv2ls does not list $uri in ~/.lv2"

# Installing again replaces the bundles whole; removing leaves none of the files behind.
touch "$home/.lv2/Quenlis.lv2/stale.ttl"
HOME=$home "$source/scripts/install-user.sh" "$build" > "$work/user.log" 2>&1 || fail "second per-user install"
[ ! -e "$home/.lv2/Quenlis.lv2/stale.ttl" ] || fail "a file of the earlier bundle stayed behind"
HOME=$home "$source/scripts/install-user.sh" --remove "$build" > "$work/user.log" 2>&1 || fail "per-user removal"
# The home folder is as it was: what the install added is gone, folders it made included, and
# what was there stays.
if ! diff "$work/home-before.txt" <(tree "$home") > "$work/home.diff"; then
    fail "the home folder after the per-user removal differs from before (< before, > after):"
    cat "$work/home.diff" >&2
fi
build_lists | diff "$work/build-before.txt" - > /dev/null || fail "the per-user install wrote into the build folder"

# --- per-user install from a build folder this user cannot write ------------------------------
# Another user's build, or a read-only one: a folder with the build's install script, which lists
# what it installed in that folder as the build's own does, and that nobody may write (immutable
# for root, who may write anything else).
readonly_build=$work/readonly-build
mkdir "$readonly_build"
cp "$build/CMakeCache.txt" "$readonly_build/"
awk -v from="file(WRITE \"$build/" -v to="file(WRITE \"$readonly_build/" '
    index($0, from) == 1 { $0 = to substr($0, length(from) + 1) }
    { print }' "$build/cmake_install.cmake" > "$readonly_build/cmake_install.cmake"
if ! grep -qF "file(WRITE \"$readonly_build/" "$readonly_build/cmake_install.cmake"; then
    fail "the build's install script does not write its install list into $build"
else
    locked=$readonly_build
    if [ "$(id -u)" = 0 ]; then chattr +i "$locked"; else chmod a-w "$locked"; fi
    home=$work/home-readonly-build
    mkdir "$home"
    tree "$home" > "$work/home-before.txt"
    if ! HOME=$home "$source/scripts/install-user.sh" "$readonly_build" > "$work/user.log" 2>&1; then
        cat "$work/user.log" >&2
        fail "scripts/install-user.sh from a build folder it cannot write"
    fi
    [ -f "$home/.lv2/Quenlis.lv2/manifest.ttl" ] && [ -x "$home/.local/bin/quenlis" ] ||
        fail "the per-user install from a build folder it cannot write installed nothing"
    if ! HOME=$home "$source/scripts/install-user.sh" --remove "$readonly_build" > "$work/user.log" 2>&1; then
        cat "$work/user.log" >&2
        fail "scripts/install-user.sh --remove from a build folder it cannot write"
    fi
    diff "$work/home-before.txt" <(tree "$home") > /dev/null ||
        fail "the per-user removal from a build folder it cannot write left files behind"
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures install check(s) failed" >&2
    exit 1
fi
echo "install layout, relocation and per-user install: ok"
