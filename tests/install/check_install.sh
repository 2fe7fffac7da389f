#!/usr/bin/env bash
# "cmake --install" into a staging folder (DESTDIR) under the Debian prefix /usr: exactly the expected files, and
# files that agree with each other (the menu entry's command and icon, the icons' sizes, the metainfo's name and
# newest release). Arguments: the build folder, the program's version text, the program's application id.
set -u
build=$(realpath "$1")
version=$2
appid=$3
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

if ! DESTDIR="$stage" cmake --install "$build" --prefix /usr > "$stage.log" 2>&1; then
    cat "$stage.log"
    rm -f "$stage.log"
    exit 1
fi
rm -f "$stage.log"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

expected=$(
    sort <<LIST
usr/bin/ovidal-tesk
usr/bin/ovidal-tesk-cli
usr/bin/ovidal-tesk-menu
usr/share/applications/$appid.desktop
usr/share/icons/hicolor/16x16/apps/$appid.png
usr/share/icons/hicolor/32x32/apps/$appid.png
usr/share/icons/hicolor/48x48/apps/$appid.png
usr/share/icons/hicolor/64x64/apps/$appid.png
usr/share/icons/hicolor/128x128/apps/$appid.png
usr/share/icons/hicolor/256x256/apps/$appid.png
usr/share/metainfo/$appid.metainfo.xml
LIST
)
installed=$(cd "$stage" && find . ! -type d | sed 's|^\./||' | sort)
if [ "$installed" != "$expected" ]; then
    fail "installed files differ from the expected list:"
    diff <(echo "$expected") <(echo "$installed")
fi

for program in ovidal-tesk ovidal-tesk-cli ovidal-tesk-menu; do
    [ -x "$stage/usr/bin/$program" ] || fail "usr/bin/$program is not executable"
done
# The companion runs from where it was installed.
[ "$("$stage/usr/bin/ovidal-tesk-cli" --version 2>&1)" = "ovidal-tesk-cli $version" ] ||
    fail "ovidal-tesk-cli --version: $("$stage/usr/bin/ovidal-tesk-cli" --version 2>&1)"

# The menu entry starts a command installed in bin/ and shows the installed icon.
entry=$stage/usr/share/applications/$appid.desktop
command=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[ -x "$stage/usr/bin/${command:-?}" ] || fail "Exec command '$command' is not in usr/bin"
[ "$(sed -n 's/^Icon=//p' "$entry")" = "$appid" ] || fail "Icon is not $appid"

# Each icon is a PNG of its folder's size.
for icon in "$stage"/usr/share/icons/hicolor/*/apps/"$appid".png; do
    [ -f "$icon" ] || continue
    folder=$(basename "$(dirname "$(dirname "$icon")")")
    read -r -a header < <(od -An -tu1 -N24 "$icon" | tr '\n' ' ')
    width=$(((header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19]))
    height=$(((header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23]))
    [ "${header[1]}${header[2]}${header[3]}" = "807871" ] || fail "$folder icon is not a PNG"
    [ "${width}x$height" = "$folder" ] || fail "$folder icon is ${width}x$height"
done

# The metainfo names the program and its menu entry, and its newest release is the program's version.
metainfo=$stage/usr/share/metainfo/$appid.metainfo.xml
grep -q "<id>$appid</id>" "$metainfo" || fail "metainfo id is not $appid"
grep -q "<launchable type=\"desktop-id\">$appid.desktop</launchable>" "$metainfo" ||
    fail "metainfo does not launch $appid.desktop"
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
[ "$newest" = "$version" ] || fail "newest release '$newest', the program's version is '$version'"

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
