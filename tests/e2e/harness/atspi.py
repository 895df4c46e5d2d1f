"""Reading the program's window through the accessibility bus (AT-SPI).

Only Debian's /usr/bin/python3 has the bindings (python3-pyatspi, gir1.2-atspi).
Everything here reads live values: the client-side cache is switched off for
the program under test, so a state read right after an input is never stale.
"""

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

from . import names  # noqa: E402
from .waiting import DEFAULT_TIMEOUT, wait_until  # noqa: E402

_initialised = False


def _init():
    global _initialised
    if not _initialised:
        Atspi.init()
        _initialised = True


class Node:
    """One accessible object: a window, a menu item, a list entry, a button."""

    def __init__(self, acc):
        self.acc = acc

    def __repr__(self):
        try:
            return f"<{self.role} {self.name!r}>"
        except GLib.Error:
            return "<defunct accessible>"

    def __eq__(self, other):
        return isinstance(other, Node) and self.acc.path == other.acc.path \
            and self.acc.app.bus_name == other.acc.app.bus_name

    def __hash__(self):
        return hash((self.acc.app.bus_name, self.acc.path))

    # --- what it is -------------------------------------------------------
    @property
    def name(self):
        """The accessible name exactly as exposed."""
        return self.acc.get_name() or ""

    @property
    def description(self):
        """The accessible description exactly as exposed."""
        return self.acc.get_description() or ""

    @property
    def label(self):
        """The name as a user reads it (see names.label)."""
        return names.label(self.name)

    @property
    def role(self):
        """Role name as AT-SPI spells it: "menu item", "list item", "alert", ..."""
        return self.acc.get_role_name()

    @property
    def states(self):
        """Set of state nicknames: "enabled", "sensitive", "selected", "showing", ..."""
        return {state.value_nick for state in self.acc.get_state_set().get_states()}

    @property
    def enabled(self):
        return "enabled" in self.states

    @property
    def showing(self):
        return "showing" in self.states

    @property
    def selected(self):
        return "selected" in self.states

    @property
    def checked(self):
        return "checked" in self.states

    @property
    def focused(self):
        return "focused" in self.states

    @property
    def access_key(self):
        """The key that chooses it with Alt, from its caption's "&" (the key
        binding a menu item reports when it has no shortcut), e.g. "1", or None."""
        for _, binding in self.actions():
            if binding and binding.lower().startswith("alt+") and len(binding) == 5:
                return binding[4:].lower()
        return None

    @property
    def text(self):
        """The content of a text object (a label's text), else its name."""
        if self.acc.get_text_iface() is not None:
            count = self.acc.get_character_count()
            return self.acc.get_text(0, count)
        return self.name

    @property
    def shown_text(self):
        """The text a label shows: its Text interface when it has one, else its
        accessible name (Qt 6.4 gives a QLabel no Text interface and names it
        by its text)."""
        return self.text

    @property
    def value(self):
        """The current value of a slider (its Value interface)."""
        if self.acc.get_value_iface() is None:
            raise AssertionError(f"{self!r} has no value")
        return self.acc.get_current_value()

    # --- where it is ------------------------------------------------------
    @property
    def children(self):
        out = []
        for i in range(self.acc.get_child_count()):
            child = self.acc.get_child_at_index(i)
            if child is not None:
                out.append(Node(child))
        return out

    @property
    def parent(self):
        parent = self.acc.get_parent()
        return Node(parent) if parent is not None else None

    def walk(self):
        """This node and every descendant, depth first, in child order."""
        stack = [self]
        while stack:
            node = stack.pop()
            yield node
            try:
                stack.extend(reversed(node.children))
            except GLib.Error:
                continue  # it went away while we looked

    def find_all(self, name=None, role=None, where=None):
        """Descendants (this node included) whose label equals names.label(name)
        and whose role is `role` (a name or a tuple of names); `where` filters more."""
        want = names.label(name) if name is not None else None
        roles = (role,) if isinstance(role, str) else role
        found = []
        for node in self.walk():
            try:
                if roles is not None and node.role not in roles:
                    continue
                if want is not None and node.label != want:
                    continue
                if where is not None and not where(node):
                    continue
            except GLib.Error:
                continue
            found.append(node)
        return found

    def find(self, name=None, role=None, where=None):
        """The first match of find_all, or None."""
        matches = self.find_all(name, role, where)
        return matches[0] if matches else None

    def wait_find(self, name=None, role=None, where=None, timeout=DEFAULT_TIMEOUT):
        """find(), polled until it finds something."""
        return wait_until(lambda: self.find(name, role, where), timeout,
                          what=f"accessible name={name!r} role={role!r} under {self!r}")

    def extents(self):
        """(x, y, width, height) in screen pixels."""
        rect = self.acc.get_extents(Atspi.CoordType.SCREEN)
        return rect.x, rect.y, rect.width, rect.height

    def center(self):
        x, y, width, height = self.extents()
        if width <= 0 or height <= 0:
            raise AssertionError(f"{self!r} has no area on screen: {(x, y, width, height)}")
        return x + width // 2, y + height // 2

    # --- what it can do ---------------------------------------------------
    def actions(self):
        """[(name, key binding)] of its Action interface."""
        if self.acc.get_action_iface() is None:
            return []
        return [(self.acc.get_action_name(i), self.acc.get_key_binding(i))
                for i in range(self.acc.get_n_actions())]

    def do_action(self, action=0):
        """Run an action (index or name) and return at once.

        The call is sent without waiting for the answer: a command that opens
        a modal box answers only when the box closes, and a test must be able
        to look at that box meanwhile. Poll for the effect afterwards.
        """
        if isinstance(action, str):
            known = [name for name, _ in self.actions()]
            if action not in known:
                raise AssertionError(f"{self!r} has no action {action!r}; it has {known}")
            action = known.index(action)
        message = Gio.DBusMessage.new_method_call(
            self.acc.app.bus_name, self.acc.path, "org.a11y.atspi.Action", "DoAction")
        message.set_body(GLib.Variant("(i)", (action,)))
        message.set_flags(Gio.DBusMessageFlags.NO_REPLY_EXPECTED)
        connection = _a11y_connection()
        connection.send_message(message, Gio.DBusSendMessageFlags.NONE)
        connection.flush_sync(None)

    def dump(self, depth=0):
        """The subtree as indented text: role, name, states, extents."""
        lines = []
        try:
            states = ",".join(sorted(self.states & _INTERESTING_STATES))
            extents = self.extents()
            lines.append(f"{'  ' * depth}{self.role} {self.name!r} [{states}] {extents}")
            for child in self.children:
                lines.extend(child.dump(depth + 1))
        except GLib.Error as error:
            lines.append(f"{'  ' * depth}<error {error.message}>")
        return lines


_INTERESTING_STATES = {"enabled", "sensitive", "selected", "focused", "showing", "visible",
                       "active", "checked", "modal"}

_connection = None


def _a11y_connection():
    """Our own connection to the accessibility bus, for sends without a reply."""
    global _connection
    if _connection is None or _connection.is_closed():
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                  None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000, None)
        address = reply.unpack()[0]
        flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                 | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        _connection = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
    return _connection


def application(pid, timeout=DEFAULT_TIMEOUT):
    """The accessible application of process `pid`, once it has registered.

    Its cache is switched off so that every read asks the program.
    """
    _init()

    def probe():
        desktop = Atspi.get_desktop(0)
        found = []
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is None:
                continue
            try:
                if app.get_process_id() == pid:
                    found.append(app)
            except GLib.Error:
                continue
        if len(found) > 1:
            # A screen reader would list the program twice.
            toolkits = [app.get_toolkit_name() for app in found]
            raise AssertionError(f"process {pid} has {len(found)} applications on the "
                                 f"accessibility bus: {toolkits}")
        if not found:
            return None
        found[0].set_cache_mask(Atspi.Cache.NONE)
        return Node(found[0])

    return wait_until(probe, timeout, what=f"process {pid} on the accessibility bus")
