#!/bin/sh
# Shows the files of a result: "/i:<file>" (repeatable; an empty one is skipped), "/l:<log>",
# and "/c:<mode>", which names the caller and changes nothing here. A plain argument is a file
# too. Each file is opened with the desktop's program. Best effort: without a desktop (no
# xdg-open, no display) or for a missing file it says so and still ends successfully.
opener=$(command -v xdg-open 2>/dev/null)
show() {
    [ -n "$1" ] || return 0
    if [ ! -e "$1" ]; then
        echo "ShowFiles: no such file: $1" >&2
    elif [ -z "$opener" ]; then
        echo "ShowFiles: xdg-open is not available; not shown: $1" >&2
    else
        "$opener" "$1" >/dev/null 2>&1 || echo "ShowFiles: cannot open $1" >&2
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
exit 0
