#!/usr/bin/env python3
"""The watcher's feed as readers take it. Python's feedparser (Debian's python3-feedparser)
parses it as Atom 1.0 with no error flag and finds every entry's id, title and time, and the
feed's links. newsboat, in a real terminal (tmux), pointed at the feed served over local
HTTP, lists the entries by title, newest first, and after a reload the upload appended
meanwhile at the top.

Usage: feed_readers_test.py KVZ-XFER-WATCH
"""
import functools
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

try:
    import feedparser
except ImportError:
    # Debian's package is for Debian's own Python; a Python of the user's may stand first.
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("feedparser is missing: apt-get install python3-feedparser")

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "machines"))
from board import board_file_naming, log_line  # noqa: E402

WATCHER = os.path.abspath(sys.argv[1])
FAILURES = []


def check(name, ok, detail=""):
    print("%s %s%s" % ("PASS" if ok else "FAIL", name, "" if ok else ": %s" % detail))
    if not ok:
        FAILURES.append(name)


def upload(user, time_of_day):
    return log_line("U", user, user + ".ZIP", time=time_of_day)


def append(path, data):
    with open(path, "ab") as f:
        f.write(data)


def waited(seconds, test):
    until = time.monotonic() + seconds
    while not test():
        if time.monotonic() > until:
            return False
        time.sleep(0.05)
    return True


def feed_holds(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            return text in f.read()
    except OSError:
        return False


class Site:
    """The site's folder over HTTP on a free local port, the feed as nginx serves it."""

    def __init__(self, folder):
        handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
        http.server.SimpleHTTPRequestHandler.extensions_map[".xml"] = \
            "application/atom+xml; charset=utf-8"
        http.server.SimpleHTTPRequestHandler.log_message = lambda *args: None
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()


class Newsboat:
    """newsboat in a tmux session of its own, 100 columns by 30 lines."""

    def __init__(self, home, feed_url):
        self.server = "kvz-feed-%d" % os.getpid()
        with open(os.path.join(home, "urls"), "w") as f:
            f.write(feed_url + "\n")
        with open(os.path.join(home, "config"), "w") as f:
            f.write("refresh-on-startup yes\n")
        command = "cd %s && HOME=%s newsboat -u urls -C config -c cache.db" % (home, home)
        subprocess.run(["tmux", "-L", self.server, "-f", "/dev/null", "new-session", "-d",
                        "-x", "100", "-y", "30", command], check=True)

    def screen(self):
        return subprocess.run(["tmux", "-L", self.server, "capture-pane", "-p"],
                              capture_output=True, text=True).stdout

    def keys(self, *keys):
        subprocess.run(["tmux", "-L", self.server, "send-keys"] + list(keys), check=True)

    def shows(self, seconds, text):
        return waited(seconds, lambda: text in self.screen())

    def titles(self):
        """The article list's titles, top to bottom."""
        rows = [line for line in self.screen().splitlines() if ", uploaded by " in line]
        return [row[row.rindex("  ") + 2:].strip() for row in rows]

    def close(self):
        subprocess.run(["tmux", "-L", self.server, "kill-server"], stderr=subprocess.DEVNULL)


def main():
    work = tempfile.mkdtemp(prefix="kvz-feed-")
    site_folder = os.path.join(work, "site")
    os.mkdir(site_folder)
    log = os.path.join(work, "DOWNLOAD.TXT")
    with open(os.path.join(work, "PCBOARD.DAT"), "wb") as f:
        f.write(board_file_naming(log))
    with open(log, "wb") as f:
        f.write(upload("ANN", "18:30") + log_line("D", "BOB", "ANN.ZIP", time="18:35") +
                upload("CAT", "18:40"))
    for name, text in (("KVZ-XFER.CFG", "2\r\nD\r\nU\r\n"), ("kvz-xfer.pcb", "%USER%\r\n")):
        with open(os.path.join(work, name), "w", newline="") as f:
            f.write(text)
    site = Site(site_folder)
    feed = os.path.join(site_folder, "transfers.xml")
    env = dict(os.environ, PCBDAT=os.path.join(work, "PCBOARD.DAT"), NO_COLOR="1",
               KVZ_WATCH_QUIET_MS="50", TZ="America/New_York", BOARDNAME="Night Owl BBS",
               SYSOPNAME="Ann Example", FEED_URL=site.url + "transfers.xml",
               PAGE_URL=site.url + "transfers.html")
    watcher = subprocess.Popen([WATCHER, "--feed", feed, "--page",
                                os.path.join(site_folder, "transfers.html"), work + "/"],
                               env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    reader = None
    try:
        check("the feed is there after the start", waited(10, lambda: feed_holds(feed, "</feed>")))
        parsed = feedparser.parse(site.url + "transfers.xml")
        check("feedparser: no error flag", parsed.bozo == 0, parsed.get("bozo_exception"))
        check("feedparser: Atom 1.0", parsed.version == "atom10", parsed.version)
        check("served as Atom", parsed.headers.get("content-type", "").startswith(
            "application/atom+xml"), parsed.headers)
        check("feedparser: the board's title and author",
              (parsed.feed.title, parsed.feed.author) == ("Night Owl BBS", "Ann Example"),
              parsed.feed)
        check("feedparser: the feed's id is the board's, not its address",
              parsed.feed.id.startswith("urn:uuid:"), parsed.feed.id)
        links = {(link.rel, link.href) for link in parsed.feed.links}
        check("feedparser: the feed's links, itself and the page",
              links == {("self", env["FEED_URL"]), ("alternate", env["PAGE_URL"])}, links)
        titles = [entry.title for entry in parsed.entries]
        check("feedparser: the uploads, newest first",
              titles == ["CAT.ZIP, uploaded by CAT", "ANN.ZIP, uploaded by ANN"], titles)
        ids = [entry.id for entry in parsed.entries]
        check("feedparser: every entry has an id of its own",
              len(set(ids)) == 2 and all(i.startswith("urn:uuid:") for i in ids), ids)
        updated = [entry.updated for entry in parsed.entries]
        check("feedparser: every entry's time, with the host's offset",
              updated == ["2026-12-22T18:40:00-05:00", "2026-12-22T18:30:00-05:00"], updated)
        check("feedparser: the times read as times",
              all(entry.updated_parsed is not None for entry in parsed.entries))

        home = os.path.join(work, "newsboat")
        os.mkdir(home)
        reader = Newsboat(home, env["FEED_URL"])
        check("newsboat lists the feed by its title", reader.shows(10, "Night Owl BBS"),
              reader.screen())
        reader.keys("Enter")
        check("newsboat opens it", reader.shows(5, "Articles in feed"), reader.screen())
        shown = reader.titles()
        check("newsboat lists the entries by title, newest first",
              shown == ["CAT.ZIP, uploaded by CAT", "ANN.ZIP, uploaded by ANN"], reader.screen())
        append(log, upload("DAN", "18:50"))
        check("the appended upload reaches the feed",
              waited(5, lambda: feed_holds(feed, "DAN.ZIP, uploaded by DAN")))
        reader.keys("r")
        check("after a reload newsboat shows it at the top",
              waited(5, lambda: reader.titles()[:1] == ["DAN.ZIP, uploaded by DAN"]),
              reader.screen())
        print(reader.screen().rstrip())
    finally:
        if reader is not None:
            reader.close()
        watcher.terminate()
        watcher.wait()
        site.server.shutdown()
        shutil.rmtree(work)
    if FAILURES:
        sys.exit("%d failed: %s" % (len(FAILURES), ", ".join(FAILURES)))


main()
