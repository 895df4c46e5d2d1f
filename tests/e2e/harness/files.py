"""Files the tests give the program: playlists and stand-ins for music."""

from pathlib import Path


def playlist_bytes(lines):
    """A playlist as the program writes it: each path in UTF-8, ended by CR LF."""
    return "".join(f"{line}\r\n" for line in lines).encode("utf-8")


def write_playlist(path, lines):
    """A .ply file holding these paths, one a line."""
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(playlist_bytes(str(line) for line in lines))
    return path


def make_files(folder, *names):
    """Empty files of these names in `folder` (made as needed); returns their paths."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    paths = [folder / name for name in names]
    for path in paths:
        path.write_bytes(b"")
    return paths
