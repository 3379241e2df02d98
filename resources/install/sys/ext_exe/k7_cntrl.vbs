#!/bin/sh
# Control script of the layout application: hands its arguments to ptk7 unchanged.
# ptk7 lies two folders up, in the program folder; ZWT_PTK7 names another one.
here=$(dirname -- "$0")
exec "${ZWT_PTK7:-$here/../../ptk7}" "$@"
