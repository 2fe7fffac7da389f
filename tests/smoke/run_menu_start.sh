#!/usr/bin/env bash
# Installs the program into a staging folder, then starts it as the desktop's menu does: the menu entry's own
# command, from a fresh home folder, under Xvfb. At this first start it answers the question about a default base
# with "Oui" (its letter o, so Qt's French texts must be found), accepts the base the save dialog proposes, sees
# the main window and closes it. Then everything the program wrote must lie in the user's folders (its settings
# and its base in its folder of the user's data folder), nothing in the home folder itself and nothing beside the
# installed program.
# Arguments: the build folder, x_input, wm_close, the program's application id.
set -u
build=$(realpath "$1")
x_input=$(realpath "$2")
wm_close=$(realpath "$3")
appid=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
home=$work/home
data=$home/.local/share/ovidal-tesk
mkdir -p "$home"

DESTDIR="$stage" cmake --install "$build" --prefix /usr > "$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
command=$(sed -n 's/^Exec=//p' "$stage/usr/share/applications/$appid.desktop")
(cd "$stage" && find . -printf '%p %s %m\n' | sort) > "$work/stage.before"

# The menu's environment: the user's home, PATH and session runtime folder, a display, nothing of the caller's.
cat > "$work/inside.sh" <<INSIDE
#!/usr/bin/env bash
cd "$home"
mkdir -m 700 "$work/runtime"
env -i HOME="$home" PATH="$stage/usr/bin:/usr/bin:/bin" LANG=C.UTF-8 XDG_RUNTIME_DIR="$work/runtime" \\
    DISPLAY="\$DISPLAY" XAUTHORITY="\$XAUTHORITY" \\
    sh -c '$command' > "$work/program.log" 2>&1 &
pid=\$!
# A click on the margin of each dialog gives it the keyboard.
"$x_input" "Ovidal tesk:Info" wait 500 click 3 3 wait 200 type o || { kill \$pid; exit 3; }
"$x_input" "Choisissez le nom du fichier de votre nouvelle base" wait 500 click 3 3 wait 200 key Return ||
    { kill \$pid; exit 3; }
"$wm_close" "Ovidal TESK:  Principale" 30 || { kill \$pid; exit 3; }
wait \$pid
echo "exit code \$?"
INSIDE
chmod +x "$work/inside.sh"
output=$(timeout 90 xvfb-run -a -s '-screen 0 1280x1024x24' "$work/inside.sh" 2>&1)
echo "$output"
cat "$work/program.log"
grep -q '^exit code 0$' <<<"$output" || exit 1

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

written=$(cd "$home" && find . ! -type d | sed 's|^\./||' | sort)
echo "written under the home folder:"
echo "$written"
# The user's folders: data (the program's own folder, its document folder) and configuration (preferences, the
# state Qt's file dialog keeps).
while read -r file; do
    case $file in
    .local/share/* | .config/*) ;;
    *) fail "$file is outside the user's data and configuration folders" ;;
    esac
done <<<"$written"

[ "$(cat "$data/config.txt" 2>/dev/null)" = "$data/livre.ovd"$'\r\n\r' ] ||
    fail "config.txt does not name the base in the data folder: $(cat -A "$data/config.txt" 2>&1)"
[ "$(head -c 15 "$data/livre.ovd" 2>/dev/null)" = "SQLite format 3" ] || fail "no base at $data/livre.ovd"
[ "$(stat -c %a "$data")" = 700 ] || fail "the program's folder is open to others: $(stat -c %a "$data")"

(cd "$stage" && find . -printf '%p %s %m\n' | sort) | diff "$work/stage.before" - ||
    fail "the installed tree changed"

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
