#!/usr/bin/env bash
# Starts the real program under Xvfb with a prepared config.txt and catalogue base, waits for its main
# window, closes it by a WM_DELETE_WINDOW message and expects exit code 0. When openbox is installed, it does so
# once more under that window manager and expects the whole decorated frame of the enlarged window on screen.
set -u
program=$(realpath "$1")
wm_close=$(realpath "$2")
wm_resize=$(dirname "$wm_close")/wm_resize
wm_frame=$(dirname "$wm_close")/wm_frame
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 - <<'PY'
import sqlite3
db = sqlite3.connect("smoke.ovd")
for statement in [
    "CREATE TABLE 'auteur' ('nom' TEXT,'prenom' TEXT,'naissance' datetime,'mort' datetime,'notes' TEXT,'id' INTEGER PRIMARY KEY ,'image' BLOB,'lieudenaissance' TEXT,'nationalite' TEXT,'biographie' TEXT)",
    "CREATE TABLE 'categories' ('idc' INTEGER PRIMARY KEY  NOT NULL ,'nomcate' TEXT)",
    "CREATE TABLE editeur (nomediteur TEXT, adresse1 TEXT, adresse2 TEXT, codepostal NUMERIC, ville TEXT, notes TEXT, id INTEGER PRIMARY KEY, 'annefondation' INTEGER, 'fondateur' TEXT, 'pays' TEXT, 'editeurnotes' TEXT)",
    "CREATE TABLE 'rangement' ('id' INTEGER PRIMARY KEY  NOT NULL , 'nom' TEXT)",
    "CREATE TABLE 'souscategorie' ('idsc' INTEGER PRIMARY KEY  NOT NULL ,'nomsouscat' TEXT,'refdanscat' INTEGER,'refmere' INTEGER)",
    "CREATE TABLE 'livres' ('titre' TEXT,'auteur' INTEGER,'edition' INTEGER,'sortie' NUMERIC,'isbn' TEXT,'note' TEXT,'resume' TEXT,'id' INTEGER PRIMARY KEY ,'image' BLOB,'rangement' INTEGER,'type' TEXT,'langue' TEXT,'categorie' INTEGER,'souscategorie' INTEGER,'classement' INTEGER, 'coauteur' INTEGER)",
    "CREATE TABLE 'pret' ('pretref' INTEGER PRIMARY KEY  Not NULL ,'pretidlivre' INTEGER Default (null) ,'pretnom' TEXT,'pretdateA' DATETIME,'pretdateB' DATETIME,'pretdateC' DATETIME)",
    "CREATE TABLE 'donnees' ('ref' INTEGER, 'texte' TEXT, 'num' INTEGER, 'info' TEXT)",
    "INSERT INTO donnees (ref, num, info) VALUES (0, 2, 'Version base')",
]:
    db.execute(statement)
db.commit()
PY
printf '%s\r\n%s\r\n' "$work/smoke.ovd" "$work/" > config.txt

# Dragging the border to 1000 x 700: the window settles at 840 x 700, width 1.2 times the height.
resize_step() {
    cat <<STEP
"$wm_resize" "Ovidal TESK:  Principale" 1000 700 840 700 || { kill \$pid; exit 4; }
STEP
}

cat > inside.sh <<INSIDE
#!/usr/bin/env bash
# A real X window, whatever platform the caller's environment names.
QT_QPA_PLATFORM=xcb "$program" > program.log 2>&1 &
pid=\$!
INSIDE
resize_step >> inside.sh
cat >> inside.sh <<INSIDE
"$wm_close" "Ovidal TESK:  Principale" 30 \${OVIDAL_SMOKE_PAUSE:-0} || { kill \$pid; exit 3; }
wait \$pid
echo "exit code \$?"
INSIDE
chmod +x inside.sh
output=$(timeout 90 xvfb-run -a -s '-screen 0 1280x1024x24' ./inside.sh 2>&1)
echo "$output"
cat program.log
grep -q '^exit code 0$' <<<"$output" || exit 1

command -v openbox > /dev/null || exit 0
cat > inside_wm.sh <<INSIDE
#!/usr/bin/env bash
openbox --sm-disable > openbox.log 2>&1 &
wm=\$!
# The window manager owns the screen before the program starts.
for i in \$(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
QT_QPA_PLATFORM=xcb "$program" > program_wm.log 2>&1 &
pid=\$!
"$wm_frame" "Ovidal TESK:  Principale" 30 || { kill \$pid \$wm; exit 5; }
"$wm_close" "Ovidal TESK:  Principale" 30 || { kill \$pid \$wm; exit 3; }
wait \$pid
echo "exit code \$?"
kill \$wm
INSIDE
chmod +x inside_wm.sh
output=$(timeout 90 xvfb-run -a -s '-screen 0 1280x1024x24' ./inside_wm.sh 2>&1)
echo "$output"
cat program_wm.log
grep -q '^exit code 0$' <<<"$output"
