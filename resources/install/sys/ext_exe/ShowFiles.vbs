#!/bin/sh
# Shows the files of a result: "/i:<file>" (repeatable; an empty one is skipped), "/l:<log>",
# and "/c:<mode>", which names the caller and changes nothing here. A plain argument is a file
# too. Each file is opened with the desktop's program. A missing file is skipped with a line on
# standard error. A file that no program opened (no xdg-open, no display, nothing for the file's
# type) is written on standard output, one line each, and the script then ends with 2, so the
# caller can say where those files are; when every file was shown, or there was none to show, it
# ends with 0.
opener=$(command -v xdg-open 2>/dev/null)
status=0
not_shown() {
    printf '%s\n' "$1"
    status=2
}
show() {
    [ -n "$1" ] || return 0
    if [ ! -e "$1" ]; then
        echo "ShowFiles: no such file: $1" >&2
    elif [ -z "$opener" ]; then
        echo "ShowFiles: xdg-open is not available; not shown: $1" >&2
        not_shown "$1"
    elif ! "$opener" "$1" </dev/null >/dev/null 2>&1; then
        echo "ShowFiles: cannot open $1" >&2
        not_shown "$1"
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
exit "$status"
