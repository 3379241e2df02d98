#!/bin/sh
# Shows the files of a result: "/i:<file>" (repeatable; an empty one is skipped), "/l:<log>",
# and "/c:<mode>", which names the caller and changes nothing here. A plain argument is a file
# too. Every file is handed to the desktop's program at once: none waits for the viewer of
# another to close. A missing file is skipped with a line on standard error. A file that no
# program opened (no xdg-open, no display, nothing for the file's type) is written on standard
# output, one line each, and the script then ends with 2, so the caller can say where those files
# are; when every file was shown, or there was none to show, it ends with 0. It ends once every
# opener has.
#
# Each file is shown under its own name. An opener that cannot read a name, or takes a character
# of its path for a shell's, shows the file under a temporary name (tmp.XXXXXXXXXX) instead:
# - the names the program writes are UTF-8, so the openers run with a UTF-8 character type where
#   the session has none (a locale that is not installed);
# - a path that holds a blank, a bracket, a quote or the like is handed over as a link in a
#   folder made new for this script (mktemp, mode 700), under the file's name with each such
#   character as "_". The folder goes a minute after the last opener ended (or this script was
#   ended), so that an opener that passes the file on to a program already running still finds
#   it.
opener=$(command -v xdg-open 2>/dev/null)
status=0
pids=""
links=""   # the folder of the links, once made
count=0

# The character type the openers and the name check use: the session's when it is UTF-8.
utf8=""
if [ "$(locale charmap 2>/dev/null)" != "UTF-8" ] && [ "$(LC_ALL=C.UTF-8 locale charmap 2>/dev/null)" = "UTF-8" ]; then
    utf8=C.UTF-8
fi
in_utf8() {
    if [ -n "$utf8" ]; then LC_ALL=$utf8 "$@"; else "$@"; fi
}
# $1 with every character but letters, digits and ",.:/@%^+=_-" as "_" (what openers take as
# plain); empty when it cannot be told.
plain() {
    printf '%s' "$1" | in_utf8 sed -z 's/[^[:alnum:],.:/@%^+=_-]/_/g' 2>/dev/null | tr -d '\000' 2>/dev/null
}

# Sets $target to the path the opener gets for the file $1: the file itself, or a link to it.
link_if_needed() {
    target=$1
    case $target in /*) ;; *) target=$PWD/$target ;; esac
    safe=$(plain "$target")
    [ -n "$safe" ] && [ "$safe" != "$target" ] || return 0
    if [ -z "$links" ]; then
        tmp=${TMPDIR:-/tmp}
        [ "$(plain "$tmp")" = "$tmp" ] || tmp=/tmp
        links=$(mktemp -d "$tmp/zwt-show.XXXXXXXXXX" 2>/dev/null) || { links=""; return 0; }
        # Removes the folder once this script has ended and a minute has passed.
        main=$$
        (
            trap '' HUP INT TERM
            while kill -0 "$main" 2>/dev/null; do sleep 2; done
            sleep 60
            rm -rf -- "$links"
        ) </dev/null >/dev/null 2>&1 &
    fi
    count=$((count + 1))
    # A folder of its own for each file, so that two files of one name both keep it.
    mkdir -- "$links/$count" 2>/dev/null && ln -s -- "$target" "$links/$count/${safe##*/}" 2>/dev/null || return 0
    target=$links/$count/${safe##*/}
}

show() {
    [ -n "$1" ] || return 0
    if [ ! -e "$1" ]; then
        echo "ShowFiles: no such file: $1" >&2
    elif [ -z "$opener" ]; then
        echo "ShowFiles: xdg-open is not available; not shown: $1" >&2
        printf '%s\n' "$1"
        status=2
    else
        link_if_needed "$1"
        (
            if ! in_utf8 "$opener" "$target" </dev/null >/dev/null 2>&1; then
                echo "ShowFiles: cannot open $1" >&2
                printf '%s\n' "$1"
                exit 2
            fi
        ) &
        pids="$pids $!"
    fi
}

for arg in "$@"; do
    case "$arg" in
        /c:*) ;;
        /i:*) show "${arg#/i:}" ;;
        /l:*) show "${arg#/l:}" ;;
        *) show "$arg" ;;
    esac
done
for pid in $pids; do
    wait "$pid" || status=2
done
exit "$status"
