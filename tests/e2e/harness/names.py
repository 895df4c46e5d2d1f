"""How a caption is compared: as the user reads it.

Menu captions carry an access-key marker ("Move &Up") and sometimes a tab and
a key hint ("Pa&use<TAB>Alt+P"); toolkits expose them with or without either.
Both sides of every comparison go through `label`.
"""


def label(caption):
    """The caption without access-key markers and without anything after a tab."""
    if caption is None:
        return ""
    text = caption.split("\t", 1)[0]
    out = []
    i = 0
    while i < len(text):
        if text[i] == "&":
            if i + 1 < len(text) and text[i + 1] == "&":
                out.append("&")  # "&&" shows a literal ampersand
                i += 2
                continue
            i += 1
            continue
        out.append(text[i])
        i += 1
    return "".join(out).strip()


def access_key(caption):
    """The letter after a single "&" in a caption, lower-cased, or None."""
    text = (caption or "").split("\t", 1)[0]
    i = 0
    while i < len(text) - 1:
        if text[i] == "&":
            if text[i + 1] != "&":
                return text[i + 1].lower()
            i += 2
            continue
        i += 1
    return None
