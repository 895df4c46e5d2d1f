"""Counting the entries a list shows, through accessibility (AT-SPI).

Only Debian's /usr/bin/python3 has the bindings (python3-pyatspi). Reads go
to the program each time (its cache is switched off).
"""

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Not searched: a list's children are its entries, maybe 100,000; menus
# (dozens of items, none of them a list) would only add round trips.
_NOT_SEARCHED = {"list", "table", "tree table", "tree", "menu bar", "menu", "menu item",
                 "check menu item", "radio menu item"}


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

    def _find(self, root):
        """Breadth first: the list sits a few levels below the window, and
        every node looked at is a round trip to the program, whose cost would
        count as the program's."""
        level = [root]
        for _ in range(20):
            below = []
            for node in level:
                if node is None:
                    continue
                role = node.get_role_name()
                if role == "list" and node.get_name() == self.name:
                    return node
                if role in _NOT_SEARCHED:
                    continue
                below.extend(node.get_child_at_index(i) for i in range(node.get_child_count()))
            if not below:
                return None
            level = below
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
