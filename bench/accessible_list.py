"""Counting the entries a list shows, through accessibility (AT-SPI).

Only Debian's /usr/bin/python3 has the bindings (python3-pyatspi). Reads go
to the program each time (its cache is switched off).
"""

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Lists are not searched: their children are the entries, maybe 100,000.
_NOT_SEARCHED = {"list", "table", "tree table", "tree"}


class AccessibleList:
    """The accessible named `name` with role "list" of one process."""

    def __init__(self, name):
        Atspi.init()
        self.name = name
        self.node = None
        self.pid = None

    def _application(self, pid):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == pid:
                app.set_cache_mask(Atspi.Cache.NONE)
                return app
        return None

    def _find(self, node, depth=0):
        if node is None or depth > 20:
            return None
        role = node.get_role_name()
        if role == "list" and node.get_name() == self.name:
            return node
        if role in _NOT_SEARCHED:
            return None
        for i in range(node.get_child_count()):
            found = self._find(node.get_child_at_index(i), depth + 1)
            if found is not None:
                return found
        return None

    def count(self, pid):
        """The list's child count, or None while the program, its window or
        the list is not on the accessibility bus yet."""
        try:
            if self.node is None or self.pid != pid:
                self.pid = pid
                app = self._application(pid)
                self.node = self._find(app) if app is not None else None
                if self.node is None:
                    return None
            return self.node.get_child_count()
        except GLib.Error:
            self.node = None
            return None
