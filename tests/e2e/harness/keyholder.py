"""Another X client that holds keys: grabs Ctrl+Alt+<key> on the root window
(with every Caps Lock / Num Lock combination) until it is stopped. Run as
`python3 -m harness.keyholder KEYSYM...`; prints "holding" once the grabs are
in place."""

import ctypes
import signal
import sys
import time

CONTROL_MASK, LOCK_MASK, MOD1_MASK, MOD2_MASK = 1 << 2, 1 << 1, 1 << 3, 1 << 4
GRAB_MODE_ASYNC = 1


def main(keysyms):
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XStringToKeysym.restype = ctypes.c_ulong
    xlib.XStringToKeysym.argtypes = [ctypes.c_char_p]
    xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
    xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong,
                              ctypes.c_int, ctypes.c_int, ctypes.c_int]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

    display = xlib.XOpenDisplay(None)
    if not display:
        sys.exit("keyholder: no X display")
    root = xlib.XDefaultRootWindow(display)
    for name in keysyms:
        code = xlib.XKeysymToKeycode(display, xlib.XStringToKeysym(name.encode()))
        if not code:
            continue
        for locks in (0, LOCK_MASK, MOD2_MASK, LOCK_MASK | MOD2_MASK):
            xlib.XGrabKey(display, code, CONTROL_MASK | MOD1_MASK | locks, root, 1,
                          GRAB_MODE_ASYNC, GRAB_MODE_ASYNC)
    xlib.XSync(display, 0)
    print("holding", flush=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    while True:
        time.sleep(1)


if __name__ == "__main__":
    main(sys.argv[1:])
