"""An internet radio station on loopback for the stream tests: Debian's
Icecast 2, run as its own unprivileged user with a configuration written at
test time, fed by gst-launch-1.0 through shout2send with a tone in MP3 and in
Ogg Vorbis. The passwords are made for each run. Nothing leaves the machine.
"""

import base64
import json
import secrets
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import urllib.parse
import urllib.request
from pathlib import Path

from .waiting import DEFAULT_TIMEOUT, WaitTimeout

ICECAST_USER = "icecast2"
ICECAST_GROUP = "icecast"

CONFIG = """<icecast>
  <limits><sources>4</sources><burst-size>65536</burst-size></limits>
  <authentication>
    <source-password>{source}</source-password>
    <admin-user>admin</admin-user><admin-password>{admin}</admin-password>
  </authentication>
  <hostname>127.0.0.1</hostname>
  <listen-socket><port>{port}</port><bind-address>127.0.0.1</bind-address></listen-socket>
  <paths>
    <basedir>/usr/share/icecast2</basedir><logdir>{folder}</logdir>
    <webroot>/usr/share/icecast2/web</webroot><adminroot>/usr/share/icecast2/admin</adminroot>
    <pidfile>{folder}/icecast.pid</pidfile>
  </paths>
  <logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog>
    <loglevel>3</loglevel></logging>
  <security><chroot>0</chroot></security>
</icecast>
"""

ENCODERS = {
    "/radio.mp3": "lamemp3enc",
    "/radio.ogg": "vorbisenc ! oggmux",
}


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def available():
    """Why a station cannot run here, or None."""
    for tool in ("icecast2", "setpriv", "gst-launch-1.0"):
        if not shutil.which(tool):
            return f"{tool} is not installed"
    try:
        subprocess.run(["id", "-u", ICECAST_USER], check=True, capture_output=True)
    except subprocess.CalledProcessError:
        return f"the user {ICECAST_USER} is missing (package icecast2)"
    return None


class Station:
    """start() brings the server and its mounts up; stop() ends both;
    start() again is the same station on the same port (a restart)."""

    def __init__(self):
        # The server's user must reach its folder: the tests' own folders
        # are private to root, the system's temporary folder is not.
        self.folder = Path(tempfile.mkdtemp(prefix="cantorix-icecast."))
        self.folder.chmod(0o755)
        shutil.chown(self.folder, ICECAST_USER, ICECAST_GROUP)
        self.port = free_port()
        self.source_password = secrets.token_hex(8)
        self.admin_password = secrets.token_hex(8)
        config = self.folder / "icecast.xml"
        config.write_text(CONFIG.format(source=self.source_password, admin=self.admin_password,
                                        port=self.port, folder=self.folder))
        shutil.chown(config, ICECAST_USER, ICECAST_GROUP)
        self.server = None
        self.feeds = []

    def url(self, mount):
        return f"http://127.0.0.1:{self.port}{mount}"

    def start(self, timeout=DEFAULT_TIMEOUT):
        log = open(self.folder / "server.out", "ab")
        self.server = subprocess.Popen(
            ["setpriv", f"--reuid={ICECAST_USER}", f"--regid={ICECAST_GROUP}", "--clear-groups",
             "icecast2", "-c", str(self.folder / "icecast.xml")],
            stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
            start_new_session=True)
        self._wait(lambda: self.status() is not None, "the server to answer", timeout)
        for mount, encoder in ENCODERS.items():
            feed_log = open(self.folder / f"feed{mount.replace('/', '_')}.log", "ab")
            pipeline = (f"audiotestsrc is-live=true wave=sine freq=440 ! audioconvert ! "
                        f"{encoder} ! shout2send ip=127.0.0.1 port={self.port} "
                        f"password={self.source_password} mount={mount}")
            self.feeds.append(subprocess.Popen(
                ["gst-launch-1.0", "-q", *pipeline.split()], stdout=feed_log,
                stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, start_new_session=True))
        self._wait(lambda: set(self.mounts()) >= set(ENCODERS), "both mounts", timeout)
        return self

    def stop(self):
        for proc in [*self.feeds, self.server]:
            if proc and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait(5)
        self.feeds, self.server = [], None

    def remove(self):
        """Stops the station and removes its folder."""
        self.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def status(self):
        """The server's status, or None while it does not answer."""
        try:
            with urllib.request.urlopen(self.url("/status-json.xsl"), timeout=2) as answer:
                return json.loads(answer.read().decode("utf-8", "replace"))
        except (OSError, ValueError):
            return None

    def _sources(self):
        status = self.status() or {}
        sources = status.get("icestats", {}).get("source", [])
        return sources if isinstance(sources, list) else [sources]

    def mounts(self):
        return [urllib.parse.urlparse(source.get("listenurl", "")).path
                for source in self._sources()]

    def listeners(self, mount):
        for source in self._sources():
            if urllib.parse.urlparse(source.get("listenurl", "")).path == mount:
                return int(source.get("listeners", 0))
        return 0

    def set_title(self, mount, song):
        query = urllib.parse.urlencode({"mount": mount, "mode": "updinfo", "song": song})
        request = urllib.request.Request(self.url(f"/admin/metadata?{query}"))
        token = base64.b64encode(f"admin:{self.admin_password}".encode()).decode()
        request.add_header("Authorization", f"Basic {token}")
        with urllib.request.urlopen(request, timeout=5) as answer:
            if b"successful" not in answer.read():
                raise RuntimeError(f"the server refused the title for {mount}")

    @staticmethod
    def _wait(probe, what, timeout):
        deadline = time.monotonic() + timeout
        while not probe():
            if time.monotonic() > deadline:
                raise WaitTimeout(f"timed out after {timeout} s waiting for {what}")
            time.sleep(0.1)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.remove()


class SilentServer:
    """Takes connections on loopback and never answers them: a station whose
    server hangs."""

    def __init__(self):
        self.socket = socket.socket()
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen(8)
        self.port = self.socket.getsockname()[1]
        self.held = []
        self._thread = threading.Thread(target=self._accept, daemon=True)
        self._thread.start()

    def url(self, path):
        return f"http://127.0.0.1:{self.port}{path}"

    def _accept(self):
        while True:
            try:
                connection, _ = self.socket.accept()
            except OSError:
                return
            self.held.append(connection)

    def close(self):
        try:
            self.socket.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.socket.close()
        for connection in self.held:
            connection.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
