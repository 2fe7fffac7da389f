#!/usr/bin/env bash
# Starts the real program under Xvfb on a catalogue of a few books, selects a book as a user does, lends it
# through the loan window, sees the loan banner, gives the book back and sees the banner go; then closes the
# program by the window manager's close message. The screen is below 911 x 911 pixels, so the main window keeps
# its base size (810 x 675) and the controls stand at their base places.
set -u
program=$(realpath "$1")
x_input=$(realpath "$2")
wm_close=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 - <<'PY'
import sqlite3
db = sqlite3.connect("lend.ovd")
for statement in [
    "CREATE TABLE 'auteur' ('nom' TEXT,'prenom' TEXT,'naissance' datetime,'mort' datetime,'notes' TEXT,"
    "'id' INTEGER PRIMARY KEY ,'image' BLOB,'lieudenaissance' TEXT,'nationalite' TEXT,'biographie' TEXT)",
    "CREATE TABLE 'categories' ('idc' INTEGER PRIMARY KEY  NOT NULL ,'nomcate' TEXT)",
    "CREATE TABLE editeur (nomediteur TEXT, adresse1 TEXT, adresse2 TEXT, codepostal NUMERIC, ville TEXT, "
    "notes TEXT, id INTEGER PRIMARY KEY, 'annefondation' INTEGER, 'fondateur' TEXT, 'pays' TEXT, 'editeurnotes' TEXT)",
    "CREATE TABLE 'rangement' ('id' INTEGER PRIMARY KEY  NOT NULL , 'nom' TEXT)",
    "CREATE TABLE 'souscategorie' ('idsc' INTEGER PRIMARY KEY  NOT NULL ,'nomsouscat' TEXT,'refdanscat' INTEGER,"
    "'refmere' INTEGER)",
    "CREATE TABLE 'livres' ('titre' TEXT,'auteur' INTEGER,'edition' INTEGER,'sortie' NUMERIC,'isbn' TEXT,"
    "'note' TEXT,'resume' TEXT,'id' INTEGER PRIMARY KEY ,'image' BLOB,'rangement' INTEGER,'type' TEXT,"
    "'langue' TEXT,'categorie' INTEGER,'souscategorie' INTEGER,'classement' INTEGER, 'coauteur' INTEGER)",
    "CREATE  TABLE 'main'.'donnees' ('ref' INTEGER, 'texte' TEXT, 'num' INTEGER, 'info' TEXT)",
    "INSERT INTO 'main'.'donnees' ('ref','num','info') VALUES (0,2,'Version base')",
    "CREATE TABLE 'pret' ('pretref' INTEGER PRIMARY KEY  Not NULL ,'pretidlivre' INTEGER Default (null) ,"
    "'pretnom' TEXT,'pretdateA' DATETIME,'pretdateB' DATETIME,'pretdateC' DATETIME)",
    "INSERT INTO categories VALUES (10, 'ROMANS')",
    "INSERT INTO souscategorie VALUES (1010, 'policiers', 10, 10)",
    "INSERT INTO auteur (nom, prenom, id, image) VALUES ('Verne', 'Jules', 1, '0')",
    "INSERT INTO editeur (nomediteur, id) VALUES ('Hetzel', 1)",
]:
    db.execute(statement)
# Forty books fill the book list: a click anywhere in it selects one.
for i in range(1, 41):
    db.execute("INSERT INTO livres (titre, auteur, edition, id, image, categorie, souscategorie, classement, "
               "coauteur) VALUES (?, 1, 1, ?, '0', 10, 1010, ?, 0)", ("VOYAGE %02d" % i, i, i))
db.commit()
PY
printf '%s\r\n%s\r\n' "$work/lend.ovd" "$work/" > config.txt

cat > loans.py <<'PY'
import datetime, sqlite3, sys
rows = sqlite3.connect("lend.ovd").execute("SELECT pretnom, pretdateA, pretdateB FROM pret").fetchall()
today = (datetime.date.today() - datetime.date(1970, 1, 1)).days * 86400
expected = [("Martin O'Neil", today, None if sys.argv[1] == "lent" else today)]
print("loans", rows)
sys.exit(0 if rows == expected else 1)
PY

cat > inside.sh <<INSIDE
#!/usr/bin/env bash
# A real X window, whatever platform the caller's environment names.
QT_QPA_PLATFORM=xcb "$program" > program.log 2>&1 &
pid=\$!
title="Ovidal TESK:  Principale"
banner="reddish 150 120 625 60"
# A book of the list, the lend button, the borrower field and the confirm button of the loan window (centred
# over the main window: 202, 169 from its corner).
"$x_input" "\$title" wait 1500 \$banner click 117 345 wait 800 \$banner click 305 647 wait 800 \
    click 407 284 type "Martin O'Neil" click 492 464 wait 1000 \$banner > steps.log || { kill \$pid; exit 3; }
python3 loans.py lent || { kill \$pid; exit 4; }
"$x_input" "\$title" click 305 647 wait 800 click 492 464 wait 1000 \$banner >> steps.log || { kill \$pid; exit 3; }
python3 loans.py returned || { kill \$pid; exit 4; }
"$wm_close" "\$title" 30 || { kill \$pid; exit 3; }
wait \$pid
echo "exit code \$?"
INSIDE
chmod +x inside.sh
output=$(timeout 100 xvfb-run -a -s '-screen 0 900x800x24' ./inside.sh 2>&1)
echo "$output"
cat program.log
cat steps.log 2>/dev/null
grep -q '^exit code 0$' <<<"$output" || exit 1
# The banner: hidden at start and with a book selected, shown once lent, hidden again once returned.
counts=($(awk '/^reddish/ {print $2}' steps.log))
echo "red pixels in the banner's place: ${counts[*]}"
[ "${#counts[@]}" -eq 4 ] && [ "${counts[0]}" -eq 0 ] && [ "${counts[1]}" -eq 0 ] && [ "${counts[2]}" -gt 30 ] &&
    [ "${counts[3]}" -eq 0 ]
