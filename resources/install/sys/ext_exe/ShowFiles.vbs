#!/bin/sh
# Opens each file given with the desktop's associated program. Best effort: without a desktop
# (no xdg-open, no display) it says so and still ends successfully.
if ! command -v xdg-open >/dev/null 2>&1; then
    echo "ShowFiles: xdg-open is not available; files not shown" >&2
    exit 0
fi
for f in "$@"; do
    xdg-open "$f" >/dev/null 2>&1 || echo "ShowFiles: cannot open $f" >&2
done
exit 0
