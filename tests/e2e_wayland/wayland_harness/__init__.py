"""End-to-end test harness on Wayland: drives the built program under sway.

run.sh provides the desktop (sway headless with a keyboard on its seat, a
sound server, a private D-Bus session with the accessibility bus, private
XDG folders) and, besides the X11 harness's variables (CANTORIX_BIN,
E2E_WORK, E2E_ARTEFACTS, E2E_RESULT_FILE, E2E_BUILD_DIR):

    WAYLAND_DISPLAY      the full path of sway's socket
    SWAYSOCK             sway's IPC socket, for swaymsg
    E2E_WAYLAND_MISSING  set instead when the compositor's packages are
                         missing: every test is skipped, naming them

What does not depend on the display comes from the X11 harness (tests/e2e,
on PYTHONPATH): `harness.atspi`, `harness.waiting`, `harness.files`,
`harness.names`, the program's start and stop, the test case base and the
runner with its tally (`harness.runner`, given this layer's folder). Here:
`sway` (windows, focus and screenshots through the compositor), `keyboard`
(keys through wtype), `pointer` (the virtual pointer helper), `program` (the
program and the drag source on Wayland), `case` (the TestCase base class).
"""
