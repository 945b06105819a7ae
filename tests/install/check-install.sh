#!/usr/bin/env bash
# Installs the build into a temporary prefix, then checks what the desktop reads from it with
# the desktop's own tools: the menu entry, the AppStream data, the file types, the manuals.
#   check-install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The command's output must be empty: a validator that only warns still fails the check.
quiet() {
    local out
    if ! out=$("$@" 2>&1) || [[ -n $out ]]; then
        fail "$*"
        printf '%s\n' "$out"
    fi
}

# Width and height from a PNG's header.
png_size() {
    od -An -tu1 -j16 -N8 "$1" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }'
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; exit 1; }

share=$prefix/share
for file in bin/ordelin bin/ordelin-tool share/ordelin/ordelin.html \
    share/applications/ordelin.desktop share/icons/hicolor/scalable/apps/ordelin.svg \
    share/mime/packages/ordelin.xml share/metainfo/ordelin.metainfo.xml \
    share/man/man1/ordelin.1 share/man/man1/ordelin-tool.1; do
    [[ -f $prefix/$file ]] || fail "$file is not installed"
done
for program in ordelin ordelin-tool; do
    [[ -x $prefix/bin/$program ]] || fail "bin/$program is not executable"
done
for size in 16 22 24 32 48 64 128 256; do
    picture=$share/icons/hicolor/${size}x${size}/apps/ordelin.png
    if [[ ! -f $picture ]]; then
        fail "no ${size}x${size} icon"
    elif [[ $(png_size "$picture") != "${size}x${size}" ]]; then
        fail "the ${size}x${size} icon is $(png_size "$picture")"
    fi
done

echo "desktop-file-validate:"
quiet desktop-file-validate "$share/applications/ordelin.desktop"
echo "appstream-util validate-relax:"
appstream-util validate-relax --nonet "$share/metainfo/ordelin.metainfo.xml" ||
    fail "appstream-util validate-relax"

# The file types, as the generic desktop finds them (File::MimeInfo reads the shared MIME
# database from XDG_DATA_DIRS), against the installed package alone.
mime_type() {
    env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
        XDG_DATA_HOME="$work/data-home" XDG_DATA_DIRS="$1" xdg-mime query filetype "$2"
}
mkdir -p "$work/data-home"
# The system's own database does not know a level, so the check below means something.
before=$(mime_type /usr/share "$source/examples/level.lev")
echo "without the package, examples/level.lev: $before"
[[ $before != application/x-ordelin-level ]] || fail "a level is known without the package"
update-mime-database "$share/mime" >>"$work/install.log" 2>&1
for pair in level.lev:application/x-ordelin-level objects.lbj:application/x-ordelin-catalogue; do
    file=${pair%%:*}
    expected=${pair#*:}
    got=$(mime_type "$share" "$source/examples/$file")
    echo "xdg-mime query filetype examples/$file: $got"
    [[ $got == "$expected" ]] || fail "examples/$file is $got, not $expected"
done
# The menu entry is the handler the desktop offers for a level.
update-desktop-database "$share/applications" >>"$work/install.log" 2>&1
handler=$(env -u XDG_CURRENT_DESKTOP XDG_DATA_HOME="$work/data-home" XDG_DATA_DIRS="$share" \
    xdg-mime query default application/x-ordelin-level)
echo "xdg-mime query default application/x-ordelin-level: $handler"
[[ $handler == ordelin.desktop ]] || fail "the handler for levels is '$handler'"

echo "manual pages:"
for page in ordelin ordelin-tool; do
    quiet groff -man -Tutf8 -ww -z "$share/man/man1/$page.1"
    MANWIDTH=80 man -l "$share/man/man1/$page.1" | grep -q "^NAME" || fail "man $page shows nothing"
done

# The installed programs run from the prefix, without a display.
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
version=$("${nodisplay[@]}" "$prefix/bin/ordelin" --version) || fail "ordelin --version"
[[ $version == "ordelin "* ]] || fail "ordelin --version says '$version'"
"${nodisplay[@]}" "$prefix/bin/ordelin" --help | grep -q "^Usage: .*ordelin \[options\] \[FILE.lev\]" ||
    fail "ordelin --help"
"${nodisplay[@]}" "$prefix/bin/ordelin-tool" --help | grep -q "^Usage: ordelin-tool" ||
    fail "the installed ordelin-tool does not run"
"${nodisplay[@]}" "$prefix/bin/ordelin-tool" info "$source/examples/level.lev" >/dev/null ||
    fail "the installed ordelin-tool cannot read the example level"

if ((failures > 0)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
