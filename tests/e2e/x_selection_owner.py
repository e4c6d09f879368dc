#!/usr/bin/python3
"""Prints the window that owns an X selection on $DISPLAY, as a hexadecimal
id, and exits 0; exits 1 when the selection has no owner, 2 when the display
cannot be opened. Usage: x_selection_owner.py SELECTION (for example
_NET_SYSTEM_TRAY_S0, which a system tray owns once it takes icons)."""

import ctypes
import ctypes.util
import sys


def main():
    library = ctypes.util.find_library("X11")
    if not library:
        print("libX11 is not installed", file=sys.stderr)
        return 2
    x11 = ctypes.CDLL(library)
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XGetSelectionOwner.restype = ctypes.c_ulong
    x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        print("cannot open the display", file=sys.stderr)
        return 2
    try:
        selection = x11.XInternAtom(display, sys.argv[1].encode(), 0)
        owner = x11.XGetSelectionOwner(display, selection)
    finally:
        x11.XCloseDisplay(display)
    if owner == 0:
        return 1
    print(hex(owner))
    return 0


if __name__ == "__main__":
    sys.exit(main())
