"""End-to-end test harness: drives the built program on a real X display.

run.sh provides the desktop (Xvfb, openbox, a private D-Bus session with the
accessibility bus, private XDG folders) and these variables:

    CANTORIX_BIN     the program under test
    E2E_WORK         scratch folder, removed after the run
    E2E_ARTEFACTS    where screenshots and logs of failed tests go
    E2E_RESULT_FILE  the tally run.sh reports
    E2E_BUILD_DIR    the build folder, which holds the helpers drag_source and
                     session_manager

Modules: `program` (start, find the window, stop and reap), `atspi` (read the
accessible tree; run actions), `xinput` (mouse and keys through xdotool),
`widgets` (list box, menu bar, message box, file dialog), `dragdrop` (real
drags from the helper drag_source), `files` (playlists and music files for
the tests), `session` (an X session manager of the tests' own), `notifier`
(a StatusNotifierItem watcher and host of the tests' own), `pipewire` (a
PipeWire of a test class's own), `waiting` (every
wait has a deadline), `names` (captions compared without "&" and key hints),
`case` (the TestCase base class), `runner` (unittest with the tally).
"""

from .case import E2ETestCase
from .names import label
from .program import Program
from .waiting import WaitTimeout, wait_for_value, wait_until

__all__ = ["E2ETestCase", "Program", "WaitTimeout", "label", "wait_for_value", "wait_until"]
