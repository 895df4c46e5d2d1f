"""The controls a user works with, read through AT-SPI and worked with the real mouse and keyboard."""

from . import names, xinput
from .waiting import DEFAULT_TIMEOUT, WaitTimeout, wait_for_value, wait_until

DIALOG_ROLES = ("alert", "dialog", "file chooser", "color chooser", "font chooser")
# An option of a menu (Loop Playlist) is a check box in Qt 6.4's tree.
MENU_ITEM_ROLES = ("menu item", "check menu item", "radio menu item", "menu", "check box")
POPUP_ROLES = ("popup menu", "menu")


class ListView:
    """A list box: its entries' texts, which are selected, clicks on an entry."""

    def __init__(self, program, node):
        self.program = program
        self.node = node

    def items(self):
        return [child for child in self.node.children if child.role == "list item"]

    def entries(self):
        """The entries' texts, top to bottom, exactly as shown."""
        return [item.name for item in self.items()]

    def selected(self):
        """Indices of the selected entries, ascending."""
        return [index for index, item in enumerate(self.items()) if item.selected]

    def state(self):
        """(entries, selected indices): what a user sees of the list at one glance."""
        items = self.items()
        return [item.name for item in items], [i for i, item in enumerate(items) if item.selected]

    def _item(self, index):
        items = self.items()
        if not 0 <= index < len(items):
            raise AssertionError(f"no entry {index} in {self.node!r}: {[i.name for i in items]}")
        return items[index]

    def _visible_part(self, item):
        """The part of an entry's rectangle inside the list's frame: (x, y, w, h)."""
        ix, iy, iw, ih = item.extents()
        lx, ly, lw, lh = self.node.extents()
        inset = 3  # the frame
        left, top = max(ix, lx + inset), max(iy, ly + inset)
        right, bottom = min(ix + iw, lx + lw - inset), min(iy + ih, ly + lh - inset)
        return left, top, right - left, bottom - top

    def scroll_into_view(self, index, max_turns=100):
        """Turn the mouse wheel over the list until entry `index` can be clicked."""
        for _ in range(max_turns):
            item = self._item(index)
            _, top, width, height = self._visible_part(item)
            if width > 0 and height >= min(8, item.extents()[3]):
                return
            before = item.extents()
            lx, ly, lw, lh = self.node.extents()
            wheel = 4 if before[1] < ly else 5  # 4 scrolls up, 5 down
            xinput.click(lx + lw // 2, ly + lh // 2, button=wheel)
            wait_until(lambda: self._item(index).extents() != before, timeout=2,
                       what=f"the list to scroll towards entry {index}")
        raise AssertionError(f"entry {index} of {self.node!r} could not be scrolled into view")

    def click(self, index, modifiers=()):
        """Click entry `index` with the mouse (scrolling it into view first);
        modifiers "ctrl" or "shift" extend the selection as usual."""
        self.program.check_running()
        self.scroll_into_view(index)
        x, y, width, height = self._visible_part(self._item(index))
        xinput.click(x + width // 2, y + height // 2, modifiers=modifiers)


class MenuBar:
    """The main window's menu bar. Menus and items are named by caption; an
    "&" and a tab with a key hint in the caption are ignored when matching."""

    def __init__(self, program):
        self.program = program

    def _bar(self):
        return self.program.window.wait_find(role="menu bar")

    def title(self, menu):
        want = names.label(menu)
        return wait_until(
            lambda: next((c for c in self._bar().children
                          if c.role in MENU_ITEM_ROLES and c.label == want), None),
            what=f"menu {menu!r} in the menu bar")

    def popup(self, menu):
        title = self.title(menu)
        return wait_until(lambda: next((c for c in title.children if c.role in POPUP_ROLES), None),
                          what=f"the pop-up of menu {menu!r}")

    def item(self, menu, item):
        popup = self.popup(menu)
        want = names.label(item)
        return wait_until(
            lambda: next((c for c in popup.children
                          if c.role in MENU_ITEM_ROLES and c.label == want), None),
            what=f"item {item!r} of menu {menu!r}")

    def caption(self, menu, *captions):
        """The caption, as exposed (no "&", no key hint), of the item that now
        reads one of `captions`: caption(FILE, "&Play", "&Stop")."""
        want = {names.label(c) for c in captions}
        return wait_until(
            lambda: next((c.name for c in self.popup(menu).children
                          if c.role in MENU_ITEM_ROLES and c.label in want), None),
            what=f"an item of menu {menu!r} reading one of {captions}")

    def caption_and_key(self, menu, *captions):
        """(caption, key) of the item that now reads one of `captions`: its
        accessible name and the key binding it reports ("Alt + R")."""
        want = {names.label(c) for c in captions}
        node = wait_until(
            lambda: next((c for c in self.popup(menu).children
                          if c.role in MENU_ITEM_ROLES and c.label in want), None),
            what=f"an item of menu {menu!r} reading one of {captions}")
        bindings = [binding for _, binding in node.actions() if binding]
        return node.name, (bindings[0] if bindings else None)

    def enabled(self, menu, item):
        return self.item(menu, item).enabled

    def checked(self, menu, item):
        """Whether the item shows a check mark."""
        return self.item(menu, item).checked

    def shown_items(self, menu):
        """What a user sees in the open menu, top to bottom: (label, access key)
        for each item and ("-", None) for each separator; hidden ones are left
        out. The menu is opened with the mouse for the look and closed again."""
        self.open_with_mouse(menu)
        try:
            return [("-", None) if c.role == "separator" else (c.label, c.access_key)
                    for c in self.popup(menu).children
                    if c.role in MENU_ITEM_ROLES + ("separator",) and c.showing]
        finally:
            self.close(menu)

    def states(self, menu, items=None):
        """{item label: enabled} for the menu's items (all, or those named)."""
        popup = self.popup(menu)
        found = {c.label: c.enabled for c in popup.children if c.role in MENU_ITEM_ROLES}
        if items is None:
            return found
        missing = [i for i in items if names.label(i) not in found]
        if missing:
            raise AssertionError(f"menu {menu!r} has no item {missing}; it has {sorted(found)}")
        return {names.label(i): found[names.label(i)] for i in items}

    def is_open(self, menu):
        return self.popup(menu).showing

    def trigger(self, menu, item):
        """Run an item through its accessible action, without opening the menu."""
        self.item(menu, item).do_action(0)

    def open_with_mouse(self, menu):
        self.program.click(self.title(menu))
        wait_until(lambda: self.is_open(menu), what=f"menu {menu!r} to open")

    def open_with_keyboard(self, menu):
        """Open a menu with Alt and its access key (from the caption's "&", else
        from the key binding the menu bar reports)."""
        letter = names.access_key(menu)
        if letter:
            chord = f"alt+{letter}"
        else:
            bindings = [binding for _, binding in self.title(menu).actions() if binding]
            if not bindings:
                raise AssertionError(f"menu {menu!r} has no access key")
            chord = bindings[0].lower()
        self.program.key(chord)
        wait_until(lambda: self.is_open(menu), what=f"menu {menu!r} to open from {chord}")

    def choose_with_mouse(self, menu, item):
        """Open the menu by clicking its title, then click the item."""
        self.open_with_mouse(menu)
        node = self.item(menu, item)
        if not node.enabled:
            self.close(menu)
            raise AssertionError(f"{menu!r} > {item!r} is disabled")
        wait_until(lambda: node.extents()[2] > 0, what=f"{item!r} to be laid out")
        self.program.click(node)
        self._wait_closed_by_item(menu)

    def choose_with_keyboard(self, menu, item):
        """Open the menu with its access key, then press the item's access key
        (the letter after "&" in `item`), or, without one, walk to the item
        with the arrow keys and press Return."""
        self.open_with_keyboard(menu)
        node = self.item(menu, item)
        if not node.enabled:
            self.close(menu)
            raise AssertionError(f"{menu!r} > {item!r} is disabled")
        letter = names.access_key(item)
        if letter:
            xinput.key(letter)
        else:
            popup = self.popup(menu)
            usable = [c for c in popup.children if c.role in MENU_ITEM_ROLES and c.enabled]
            steps = usable.index(node)
            xinput.key(*(["Down"] * steps), "Return")
        self._wait_closed_by_item(menu)

    def _wait_closed_by_item(self, menu):
        """After an item was chosen: the menu closes, or the program ends (Exit)."""
        wait_until(lambda: not self.program.running or not self._still_open(menu),
                   what=f"menu {menu!r} to close")

    def _still_open(self, menu):
        # A window that is going away (Exit) stops answering before the
        # process ends; its menu bar gone, no menu of it can be open.
        try:
            return self.is_open(menu)
        except WaitTimeout:
            if self.program.running and self.program.visible:
                raise
            return False

    def close(self, menu):
        if self.is_open(menu):
            xinput.key("Escape", "Escape")
            wait_until(lambda: not self.is_open(menu), what=f"menu {menu!r} to close")


class FileDialog:
    """The program's own (Qt) file dialog, worked as a user who knows the path:
    type it into "File name:" and press Return."""

    def __init__(self, program, node):
        self.program = program
        self.node = node

    @property
    def title(self):
        return self.node.name

    @property
    def is_open(self):
        try:
            return self.node in self.program.dialogs()
        except Exception:  # noqa: BLE001 - a dialog that is gone cannot be read
            return False

    def name_field(self):
        return self.node.wait_find(name="File name:", role="text")

    def enter(self, path, timeout=DEFAULT_TIMEOUT):
        """Type `path` over whatever the name field holds, check that it arrived
        whole, press Return and wait for the dialog to close."""
        field = self.name_field()
        wait_until(lambda: "active" in self.node.states and field.focused, timeout,
                   what=f"the name field of {self.node!r} to have the focus")
        xinput.key("ctrl+a")
        xinput.type_text(str(path))
        wait_for_value(lambda: field.text, str(path), timeout,
                       what=f"the name field of {self.node!r}")
        xinput.key("Return")
        wait_until(lambda: not self.is_open, timeout, what=f"{self.node!r} to close")


class MessageBox:
    """A modal message box: its title, text and buttons."""

    def __init__(self, program, node):
        self.program = program
        self.node = node

    @property
    def title(self):
        return self.node.name

    @property
    def role(self):
        return self.node.role

    @property
    def text(self):
        """The message: the texts of its labels, one per line, blank ones left out."""
        texts = [n.text for n in self.node.find_all(role="label")]
        return "\n".join(text for text in texts if text.strip())

    @property
    def buttons(self):
        return [n.label for n in self.node.find_all(role="push button")]

    @property
    def is_open(self):
        try:
            return self.node in self.program.dialogs()
        except Exception:  # noqa: BLE001 - a box that is gone cannot be read
            return False

    def click(self, button):
        """Click one of its buttons with the mouse."""
        self.program.click(self.node.wait_find(name=button, role="push button"))

    def key(self, *keys):
        """Type into the box once it has the focus."""
        wait_until(lambda: "active" in self.node.states, what=f"{self.node!r} to be active")
        xinput.key(*keys)

    def wait_closed(self, timeout=DEFAULT_TIMEOUT):
        wait_until(lambda: not self.is_open, timeout, what=f"{self.node!r} to close")
