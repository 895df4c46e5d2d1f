"""How the tests find the main window's controls: as a screen reader tells
them apart, by role and accessible name, or, for a label (whose name is the
text it shows), by role and accessible description (what the text is).

The keys are the controls' names in the program's code (their object names),
which the tests keep using to say which control they mean.
"""

MAIN_WINDOW = {
    "List1": {"role": "list", "name": "Playlist"},
    "Slider1": {"role": "slider", "name": "Volume"},
    "Label1": {"role": "label", "description": "Volume level"},
    "Label2": {"role": "label", "description": "Status"},
}


def wait_find(root, control, timeout=None):
    """The accessible of `control` (a key of MAIN_WINDOW) under `root`."""
    try:
        how = MAIN_WINDOW[control]
    except KeyError:
        raise AssertionError(f"no way to find {control!r}; known: {sorted(MAIN_WINDOW)}") \
            from None
    where = None
    if "description" in how:
        description = how["description"]

        def where(node):
            return node.description == description
    kwargs = {} if timeout is None else {"timeout": timeout}
    return root.wait_find(name=how.get("name"), role=how["role"], where=where, **kwargs)
