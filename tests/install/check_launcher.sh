#!/usr/bin/env bash
# The menu entry's launcher: in which folder it starts the program for each XDG_DATA_HOME and HOME, what it
# creates, what it keeps, and how it fails. The program is a stand-in that reports its folder and umask.
set -u
launcher=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/elsewhere"
cp "$launcher" "$work/bin/ovidal-tesk-menu"
cat > "$work/bin/ovidal-tesk" <<'PROGRAM'
#!/bin/sh
printf '%s\n%s\n%s\n' "$(pwd)" "$(umask)" "$#" > "$REPORT"
PROGRAM
chmod +x "$work/bin/ovidal-tesk" "$work/bin/ovidal-tesk-menu"
ln -s "$work/bin/ovidal-tesk-menu" "$work/elsewhere/ovidal-tesk-menu"

failures=0
fail() {
    echo "FAIL $case: $*"
    failures=$((failures + 1))
}

# run CASE COMMAND [ENV...]: starts the launcher from a fresh home with a clean environment.
run() {
    case=$1 command=$2
    shift 2
    home=$work/$case/home report=$work/$case/report
    mkdir -p "$home"
    (cd "$home" && umask 022 && env -i PATH=/usr/bin:/bin REPORT="$report" "$@" "$command" \
        > "$work/$case/out" 2> "$work/$case/err")
    status=$?
}

# expect_start FOLDER: the program ran once, in FOLDER, with the caller's umask and no argument.
expect_start() {
    [ "$status" -eq 0 ] || fail "exit $status: $(cat "$work/$case/err")"
    [ -f "$report" ] || { fail "the program was not started"; return; }
    mapfile -t seen < "$report"
    [ "${seen[0]}" = "$1" ] || fail "started in '${seen[0]}', expected '$1'"
    [ "${seen[1]}" = "0022" ] || fail "umask ${seen[1]}, expected the caller's 0022"
    [ "${seen[2]}" = "0" ] || fail "${seen[2]} arguments"
}

expect_refusal() {
    [ "$status" -eq 1 ] || fail "exit $status, expected 1"
    [ ! -e "$report" ] || fail "the program was started"
    grep -qx "ovidal-tesk-menu : $1" "$work/$case/err" || fail "message '$(cat "$work/$case/err")'"
}

mode() { stat -c %a "$1"; }

run default "$work/bin/ovidal-tesk-menu" HOME="$work/default/home"
expect_start "$home/.local/share/ovidal-tesk"
[ "$(mode "$home/.local/share/ovidal-tesk")" = 700 ] || fail "new folder mode $(mode "$home/.local/share/ovidal-tesk")"
[ "$(mode "$home/.local")" = 700 ] || fail "new parent mode $(mode "$home/.local")"

run empty "$work/bin/ovidal-tesk-menu" HOME="$work/empty/home" XDG_DATA_HOME=
expect_start "$home/.local/share/ovidal-tesk"

run relative "$work/bin/ovidal-tesk-menu" HOME="$work/relative/home" XDG_DATA_HOME=donnees
expect_start "$home/.local/share/ovidal-tesk"
[ ! -e "$home/donnees" ] || fail "the relative folder was made"

data="$work/odd/mes données/l'été \$HOME"
run odd "$work/bin/ovidal-tesk-menu" HOME="$work/odd/home" XDG_DATA_HOME="$data"
expect_start "$data/ovidal-tesk"

# A folder of the user's own is kept as it is, with its files.
mkdir -p "$work/kept/data/ovidal-tesk" && chmod 755 "$work/kept/data/ovidal-tesk"
printf 'a\r\nb\r\n' > "$work/kept/data/ovidal-tesk/config.txt"
run kept "$work/bin/ovidal-tesk-menu" HOME="$work/kept/home" XDG_DATA_HOME="$work/kept/data"
expect_start "$work/kept/data/ovidal-tesk"
[ "$(mode "$work/kept/data/ovidal-tesk")" = 755 ] || fail "mode changed"
[ "$(cat "$work/kept/data/ovidal-tesk/config.txt")" = $'a\r\nb\r' ] || fail "config.txt changed"

run link "$work/elsewhere/ovidal-tesk-menu" HOME="$work/link/home"
expect_start "$home/.local/share/ovidal-tesk"

# Started from a terminal in its own folder, by a relative path.
case=relative-path home=$work/relative-path/home report=$work/relative-path/report
mkdir -p "$home"
(cd "$work/bin" && env -i PATH=/usr/bin:/bin REPORT="$report" HOME="$home" sh ./ovidal-tesk-menu \
    > "$work/$case/out" 2> "$work/$case/err")
status=$?
expect_start "$home/.local/share/ovidal-tesk"

mkdir -p "$work/blocked" && touch "$work/blocked/file"
run blocked "$work/bin/ovidal-tesk-menu" HOME="$work/blocked/home" XDG_DATA_HOME="$work/blocked/file"
expect_refusal "le dossier « $work/blocked/file/ovidal-tesk » ne peut être ni créé ni ouvert."

run homeless "$work/bin/ovidal-tesk-menu"
expect_refusal "le dossier personnel (HOME) n'est pas connu."

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
