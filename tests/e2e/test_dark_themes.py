"""The toolbar on light and dark desktops, as the screen shows it: under KDE's
Breeze Dark colours (a colour scheme in kdeglobals, read by Qt's KDE theme)
and GNOME's Adwaita-dark (Qt's GTK platform theme) every toolbar picture
stands out from the toolbar behind it by at least the 3:1 contrast asked of
graphics, measured from the screenshot's pixels. Under the GTK theme the
program is one application on the accessibility bus, not a second, empty
one of GTK's beside Qt's (the harness checks that at every start)."""

import subprocess

from harness import E2ETestCase, wait_until

TOOLBAR_TIPS = ("Add File(s) to PlayList", "Remove File(s) from PlayList",
                "Play Current List / Stop Play Toggle", "Pause / Resume Toggle",
                "Mute / Un-Mute Toggle", "HotKey Information", "Exit")

BREEZE_DARK = """\
[Colors:Button]
BackgroundNormal=49,54,59
ForegroundNormal=252,252,252
ForegroundInactive=161,169,177

[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=252,252,252

[Colors:View]
BackgroundNormal=27,30,32
ForegroundNormal=252,252,252
ForegroundInactive=161,169,177

[Colors:Window]
BackgroundNormal=49,54,59
ForegroundNormal=252,252,252
ForegroundInactive=161,169,177

[General]
ColorScheme=BreezeDark
"""


def luminance(rgb):
    def channel(value):
        c = value / 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(v) for v in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def screen_area(left, top, width, height):
    """The screen's pixels in a rectangle, as rows of (r, g, b)."""
    done = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{left}+{top}",
                           "-depth", "8", "rgb:-"],
                          capture_output=True, timeout=20, check=True, stdin=subprocess.DEVNULL)
    raw = done.stdout
    return [[tuple(raw[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]


class DarkThemeTests(E2ETestCase):

    def kde_breeze_dark(self):
        config = self.tmp / "kde-config"
        config.mkdir()
        (config / "kdeglobals").write_text(BREEZE_DARK)
        return {"XDG_CONFIG_HOME": config, "XDG_CURRENT_DESKTOP": "KDE",
                "KDE_SESSION_VERSION": "5", "KDE_FULL_SESSION": "true"}

    def look_of_the_toolbar(self, program):
        """Per toolbar button: the colour behind its picture and the largest
        contrast of any of its pixels with that colour."""
        buttons = [program.window.wait_find(name=tip, role="push button") for tip in TOOLBAR_TIPS]
        wait_until(lambda: all(b.extents()[2] > 0 for b in buttons), what="the toolbar laid out")
        seen = {}
        for tip, button in zip(TOOLBAR_TIPS, buttons):
            left, top, width, height = button.extents()
            pixels = screen_area(left, top, width, height)
            behind = pixels[1][1]
            seen[tip] = (behind, max(contrast(p, behind) for row in pixels for p in row))
        return seen

    def test_toolbar_pictures_stand_out_on_dark_themes(self):
        themes = (
            ("Breeze Dark", self.kde_breeze_dark()),
            ("Adwaita-dark", {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"}),
        )
        for name, env in themes:
            with self.scenario(name):
                program = self.start_program(env=env)
                # Give the window time to paint in its theme before reading it.
                look = wait_until(lambda p=program: (lambda s: s if all(
                    luminance(b) < 0.1 for b, _ in s.values()) else None)(
                        self.look_of_the_toolbar(p)), what=f"a dark toolbar under {name}")
                for tip, (behind, most) in look.items():
                    self.assertGreaterEqual(most, 3.0, f"{tip} on {behind} under {name}")
                program.stop()
