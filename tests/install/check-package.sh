#!/usr/bin/env bash
# Builds the Debian package from the build with CPack, as `make deb` does, and checks it:
#   check-package.sh lint BUILD_DIR [CPACK]      lintian finds no error, and the files are in place
#   check-package.sh install BUILD_DIR [CPACK]   apt-get installs it into this machine, the programs run
#                                                from the PATH, and it is removed again
# The install needs root and apt-get; without them it is skipped (exit 77), and so it is where a
# package of that name is already installed, which it would replace and then remove.
set -euo pipefail
mode=$1
build=$2
cpack=${3:-cpack}
skip() {
    echo "SKIPPED: $*"
    exit 77
}

need_root_and_apt() {
    [[ $(id -u) -eq 0 ]] || skip "installing a package needs root"
    command -v apt-get >/dev/null || skip "no apt-get on this machine"
    command -v dpkg-query >/dev/null || skip "no dpkg on this machine"
}
if [[ $mode == install ]]; then
    need_root_and_apt
    # One package test on this machine at a time, whichever build it comes from.
    exec 9>"${TMPDIR:-/tmp}/ordelin-package-test.lock"
    flock -w 900 9 || { echo "FAIL: another package test holds the lock"; exit 1; }
    if dpkg-query -W -f='${Status}' ordelin 2>/dev/null | grep -q 'installed'; then
        skip "a package ordelin is installed already; it is left alone"
    fi
fi

work=$(mktemp -d)
installed=0
cleanup() {
    if ((installed)); then
        echo "removing the package"
        apt-get remove -y -qq -o DPkg::Lock::Timeout=300 ordelin >/dev/null 2>&1 ||
            dpkg -r ordelin >/dev/null 2>&1 || echo "FAIL: the package could not be removed"
    fi
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

"$cpack" --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; exit 1; }
debs=("$work"/ordelin_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "FAIL: no package made"; cat "$work/cpack.log"; exit 1; }
deb=${debs[0]}
echo "package: ${deb##*/}"

if [[ $mode == lint ]]; then
    contents=$(dpkg-deb --contents "$deb" | awk '{ print $6 }' | sed 's|^\./|/|')
    for file in /usr/bin/ordelin /usr/bin/ordelin-tool /usr/share/ordelin/ordelin.html \
        /usr/share/applications/ordelin.desktop /usr/share/mime/packages/ordelin.xml \
        /usr/share/metainfo/ordelin.metainfo.xml /usr/share/icons/hicolor/scalable/apps/ordelin.svg \
        /usr/share/icons/hicolor/48x48/apps/ordelin.png /usr/share/man/man1/ordelin.1.gz \
        /usr/share/man/man1/ordelin-tool.1.gz /usr/share/doc/ordelin/copyright \
        /usr/share/doc/ordelin/changelog.gz; do
        grep -qx "$file" <<<"$contents" || fail "$file is not in the package"
    done
    depends=$(dpkg-deb --field "$deb" Depends)
    echo "Depends: $depends"
    for dependency in libqt6widgets6 libqt6gui6 libqt6core6 libspng0 libzstd1 zlib1g libc6 \
        qt6-qpa-plugins; do
        grep -q "\b$dependency\b" <<<"$depends" || fail "the package does not depend on $dependency"
    done
    dpkg-deb -x "$deb" "$work/root"
    for program in ordelin ordelin-tool; do
        file "$work/root/usr/bin/$program" | grep -q ', stripped' || fail "$program is not stripped"
    done
    command -v lintian >/dev/null || { echo "FAIL: lintian is not installed"; exit 1; }
    # lintian refuses to run as root unless told that it may.
    lintian --allow-root --fail-on error --no-tag-display-limit "$deb" | tee "$work/lintian.log" ||
        fail "lintian reports an error"
else
    echo "apt-get install ./${deb##*/}"
    installed=1
    (cd "$work" && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
        -o DPkg::Lock::Timeout=300 "./${deb##*/}") >"$work/apt.log" 2>&1 ||
        { cat "$work/apt.log"; fail "apt-get install"; exit 1; }
    dpkg-query -W -f='${Status}\n' ordelin | grep -q 'install ok installed' ||
        fail "the package is not installed"
    # From the PATH, with no display, as a user at a terminal would run them.
    nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH=/usr/local/bin:/usr/bin:/bin)
    [[ $("${nodisplay[@]}" bash -c 'command -v ordelin') == /usr/bin/ordelin ]] ||
        fail "ordelin is not /usr/bin/ordelin on the PATH"
    version=$("${nodisplay[@]}" ordelin --version) || fail "ordelin --version"
    echo "ordelin --version: $version"
    [[ $version == "ordelin "* ]] || fail "ordelin --version says '$version'"
    "${nodisplay[@]}" ordelin-tool --help | grep -q "^Usage: ordelin-tool" || fail "ordelin-tool --help"
    # shared-mime-info's trigger has taken the package's file types into the system's database.
    grep -q '^[0-9]*:application/x-ordelin-level:\*\.lev$' /usr/share/mime/globs2 ||
        fail "the system's MIME database does not know *.lev"
    installed=0
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq -o DPkg::Lock::Timeout=300 ordelin \
        >>"$work/apt.log" 2>&1 || { installed=1; cat "$work/apt.log"; fail "apt-get remove"; }
    if dpkg-query -W -f='${Status}' ordelin 2>/dev/null | grep -q 'install ok installed' ||
        [[ -e /usr/bin/ordelin ]]; then
        fail "the package is still installed after its removal"
    fi
    ! grep -q 'application/x-ordelin-level' /usr/share/mime/globs2 ||
        fail "the system's MIME database still knows *.lev after the removal"
fi

if ((failures > 0)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
