#!/usr/bin/env python3
"""What the board publishes, read by validators nobody on this project wrote. For each board
below, the built watcher writes the page and the feed (--page, --feed) after its first
build, --print-feed prints the same feed, and the viewer shows the list. Every feed is
checked by jing against RFC 4287's own schema (atom.rnc beside this file), every page by the
Nu Html Checker (npm's vnu-jar), and what each shows is compared with what it must show.

Usage: publish_test.py KVZ-XFER-WATCH KVZ-XFER-VIEW
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import uuid

try:
    import feedparser
except ImportError:
    # Debian's package is for Debian's own Python; a Python of the user's may stand first.
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("feedparser is missing: apt-get install python3-feedparser")

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "machines"))
from board import board_file_naming, log_line  # noqa: E402

WATCHER = os.path.abspath(sys.argv[1])
VIEWER = os.path.abspath(sys.argv[2])
SCHEMA = os.path.join(HERE, "atom.rnc")
FAILURES = []
PASSED = [0]

# Code page 437 art: "╔════╗" and "╚════╝", no UTF-8; "█░" and "═╗", which are UTF-8 by chance.
BOX_TOP = b"\xc9\xcd\xcd\xcd\xcd\xbb"
BOX_BOTTOM = b"\xc8\xcd\xcd\xcd\xcd\xbc"
TEMPLATE = (BOX_TOP + b"\r\n" + b"%USER% %FILE%\r\n" * 4 + b"Newest \xdb\xb0\r\n" +
            b"Files \xcd\xbb\r\n" + BOX_BOTTOM + b"\r\n")
OURS = uuid.UUID("6e07f664-4a75-4348-8470-7f3fa9f05790")


def check(name, ok, detail=""):
    print("%s %s%s" % ("PASS" if ok else "FAIL", name, "" if ok else ": %s" % detail))
    if not ok:
        FAILURES.append(name)
    else:
        PASSED[0] += 1


def vnu_jar():
    given = os.environ.get("KVZ_VNU_JAR")
    if given:
        return given
    root = subprocess.run(["npm", "root", "-g"], capture_output=True, text=True).stdout.strip()
    jar = os.path.join(root, "vnu-jar", "build", "dist", "vnu.jar")
    if not os.path.exists(jar):
        sys.exit("the Nu Html Checker is missing: npm install -g vnu-jar")
    return jar


class Board:
    """A board in a folder: PCBOARD.DAT, the log, KVZ-XFER.CFG and the template."""

    def __init__(self, work, name, log, template=TEMPLATE, count=4):
        self.dir = os.path.join(work, name) + "/"
        os.makedirs(self.dir)
        self.write("PCBOARD.DAT", board_file_naming(self.dir + "DOWNLOAD.TXT"))
        self.write("DOWNLOAD.TXT", log)
        self.write("KVZ-XFER.CFG", b"%d\r\nD\r\nU\r\n" % count)
        self.write("kvz-xfer.pcb", template)

    def write(self, name, data):
        with open(self.dir + name, "wb") as f:
            f.write(data)

    def env(self, settings):
        env = {k: v for k, v in os.environ.items()
               if k not in ("BOARDNAME", "SYSOPNAME", "PAGE_TITLE", "FEED_URL", "FEED_ID")}
        env.update(PCBDAT=self.dir + "PCBOARD.DAT", NO_COLOR="1", KVZ_WATCH_QUIET_MS="50",
                   TZ="America/New_York")
        env.update(settings)
        return {k: v.decode("utf-8", "surrogateescape") if isinstance(v, bytes) else v
                for k, v in env.items()}

    def publish(self, settings, site):
        """The page and the feed as the watcher writes them after its first build."""
        page, feed = os.path.join(site, "page.html"), os.path.join(site, "feed.xml")
        watcher = subprocess.Popen([WATCHER, "--page", page, "--feed", feed, self.dir],
                                   env=self.env(settings), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
        until = time.monotonic() + 20
        while not (os.path.exists(page) and os.path.exists(feed)) and time.monotonic() < until:
            time.sleep(0.05)
        watcher.terminate()
        screen = watcher.communicate()[1]
        return read(page), read(feed), screen

    def print_feed(self, settings, hostname=None):
        command = [WATCHER, "--print-feed", self.dir]
        if hostname:
            # A host of another name: the same program in a namespace of its own.
            own = ["--uts"] if os.geteuid() == 0 else ["--user", "--map-root-user", "--uts"]
            command = ["unshare"] + own + ["sh", "-c", 'hostname "$0" && exec "$@"',
                                           hostname] + command
        run = subprocess.run(command, env=self.env(settings), capture_output=True)
        return run.stdout

    def view(self, *options):
        return subprocess.run([VIEWER] + list(options) + [self.dir + "xfers.pcb"],
                              env=self.env({}), capture_output=True).stdout.decode()


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return b""


def values(feed, tag):
    """What each entry holds between <tag> and </tag>, newest first."""
    text = feed.decode("utf-8", "replace")
    entries = text.split("<entry>")[1:]
    return [re.search("<%s[^>]*>(.*?)</%s>" % (tag, tag), e).group(1) for e in entries]


def screen_text(page):
    """The page's screen as text, one line a line."""
    text = page.decode("utf-8", "replace")
    lines = re.findall(r'<div class="row">(.*?)</div>', text)
    return [re.sub(r"<[^>]*>", "", line).replace("&amp;", "&").replace("&lt;", "<")
            .replace("&gt;", ">") for line in lines]


def dir_line(name, size, description):
    """A file's line of a PCBoard DIR file: the name in columns 1-12, the size right-aligned
    to column 21, the date in columns 24-31, the description from column 34."""
    return b"%-12s%9s  12-22-26  %s\r\n" % (name, size, description)


def dir_more(text):
    """A line that goes on with the description above it."""
    return b" " * 31 + b"| " + text + b"\r\n"


def forbidden(text):
    """The code points XML and HTML forbid that `text` holds."""
    bad = []
    for c in text:
        n = ord(c)
        if ((n < 32 and c not in "\t\n\r") or 0x7F <= n <= 0x9F or 0xD800 <= n <= 0xDFFF or
                0xFDD0 <= n <= 0xFDEF or (n & 0xFFFE) == 0xFFFE):
            bad.append(hex(n))
    return bad


def main():
    work = tempfile.mkdtemp(prefix="kvz-publish-")
    site = os.path.join(work, "site")
    feeds, pages = [], []

    def publish(name, board, settings):
        folder = os.path.join(site, name)
        os.makedirs(folder)
        page, feed, screen = board.publish(settings, folder)
        check(name + ": the page and the feed are written", page and feed, screen)
        check(name + ": --print-feed prints the watcher's feed", board.print_feed(settings) == feed)
        for text, what in ((page, "page"), (feed, "feed")):
            bad = forbidden(text.decode("utf-8", "replace"))
            check(name + ": the %s holds no forbidden code point" % what, not bad, bad)
        feeds.append(os.path.join(folder, "feed.xml"))
        pages.append(os.path.join(folder, "page.html"))
        return page, feed

    try:
        # A log carried over from a DOS board to a modern one: old lines in code page 437,
        # new ones in UTF-8, with a template of code page 437 art.
        mixed = Board(work, "mixed", log_line("U", b"J\x9aRGEN M\x9aLLER", "OLD.ZIP") +
                      log_line("D", b"FRAN\x87OIS", "GAME.ZIP") +
                      log_line("U", "JÜRGEN MÜLLER", "NEW.ZIP", time="18:40") +
                      log_line("U", "Renée Müller", "CAFÉ.ZIP", time="18:45"))
        page, feed = publish("mixed", mixed, {"FEED_KINDS": "all"})
        people = ["Renée Müller CAFÉ.ZIP", "JÜRGEN MÜLLER NEW.ZIP", "FRANçOIS GAME.ZIP",
                  "JÜRGEN MÜLLER OLD.ZIP"]
        check("mixed: the feed shows each line right", values(feed, "title") == [
            "CAFÉ.ZIP, uploaded by Renée Müller", "NEW.ZIP, uploaded by JÜRGEN MÜLLER",
            "GAME.ZIP, downloaded by FRANçOIS", "OLD.ZIP, uploaded by JÜRGEN MÜLLER"],
            values(feed, "title"))
        art = ["╔════╗", "Newest █░", "Files ═╗", "╚════╝"]
        shown = [art[0]] + people[::-1] + art[1:]
        check("mixed: the page shows each line right, and the art as art",
              screen_text(page) == shown, screen_text(page))
        check("mixed: the viewer shows the same", mixed.view("--plain").splitlines() == shown,
              mixed.view("--plain"))
        check("mixed: forced, the viewer reads code page 437 alone",
              mixed.view("--encoding", "cp437", "--plain").splitlines()[4] ==
              "Renée Müller CAFÉ.ZIP".encode().decode("cp437"),
              mixed.view("--encoding", "cp437", "--plain"))
        _, forced = publish("forced", mixed, {"BOARD_ENCODING": "cp437"})
        check("forced: the watcher's setting reads code page 437 alone",
              values(forced, "title")[0] ==
              "CAFÉ.ZIP".encode().decode("cp437") + ", uploaded by " +
              "Renée Müller".encode().decode("cp437"), values(forced, "title"))

        # Dates that no four-digit year can write: those lines tell no transfer.
        dates = Board(work, "dates", log_line("U", "ANN", "GOOD.ZIP", date="12-24-26") +
                      log_line("U", "BOB", "ZERO.ZIP", date="12-24-0026") +
                      log_line("U", "CAT", "EARLY.ZIP", date="12-24-1979") +
                      log_line("U", "DOT", "LATE.ZIP", date="01-01-2108") +
                      log_line("U", "EVE", "NINES.ZIP", date="12-31-9999"))
        _, feed = publish("dates", dates, {})
        check("dates: only the line of a writable year", values(feed, "title") ==
              ["GOOD.ZIP, uploaded by ANN"], values(feed, "title"))
        check("dates: every time has four digits of year and an offset",
              values(feed, "updated") == ["2026-12-24T18:30:00-05:00"], values(feed, "updated"))

        # Settings text with C1 controls and noncharacters, and a caller's controls.
        hostile = Board(work, "hostile", log_line("U", b"\x01\x1b[2J<b>\xc2\x85", "]]>.ZIP") +
                        log_line("U", "ANN\uFFFF\uFDD0", "A&B.ZIP"))
        settings = {"BOARDNAME": "Night\u0085Owl", "SYSOPNAME": "Ann\u0092s",
                    "PAGE_TITLE": "Files\uFFFF\uFDD0 & <more>",
                    "FEED_URL": "https://bbs.example/feed.xml?a=1&b=\"2\"",
                    "PAGE_URL": "https://bbs.example/"}
        page, feed = publish("hostile settings", hostile, settings)
        check("hostile settings: the title's forbidden code points are U+FFFD",
              b"<title>Files\xef\xbf\xbd\xef\xbf\xbd &amp; &lt;more&gt;</title>" in feed, feed)

        # Whole transfer lines after a Ctrl-Z are no part of the text: not in the feed, nor
        # on the page.
        ended = Board(work, "ctrl-z", log_line("U", "ANN", "SEEN.ZIP") + b"\x1a" +
                      log_line("U", "BOB", "AFTER.ZIP") + log_line("D", "CAT", "AFTER.ZIP"))
        page, feed = publish("ctrl-z", ended, {"FEED_KINDS": "all"})
        check("ctrl-z: the feed ends at the Ctrl-Z", values(feed, "title") ==
              ["SEEN.ZIP, uploaded by ANN"], values(feed, "title"))
        check("ctrl-z: the page too", b"AFTER" not in page and b"ANN SEEN.ZIP" in page, page)

        # Uploads alone when set so: no download in the feed.
        _, feed = publish("uploads", mixed, {"FEED_KINDS": "uploads"})
        check("uploads: no download", not any("downloaded" in t for t in values(feed, "title")),
              values(feed, "title"))

        # Uploads described by the board's DIR files: continuation lines, a description in
        # code page 437, one in UTF-8 and a hostile one; a file no DIR file lists; a missing
        # DIR file, said, with the feed still made.
        upload_dir = (b"%C:\\PCB\\DIRHEAD\r\n\r\n  Uploads\r\n" +
                      dir_line(b"GAME.ZIP", b"123456", b"A space game") + dir_more(b"with sound") +
                      dir_more(b"for VGA and EGA") +
                      dir_line(b"TOOLS.ARJ", b"2048", b"Outils fran\x87ais, \x9a-ber gut") +
                      dir_line(b"CAF\xc3\x89.ZIP", b"77", "Café für Jürgen".encode()) +
                      dir_line(b"EVIL.ZIP", b"1", b"<script>alert(1)</script> @HANGUP@") +
                      dir_more(b"\x1b[2J]]> & \xc2\x85 done"))
        described = Board(work, "described", log_line("U", "ANN", "GAME.ZIP") +
                          log_line("U", "BOB", "TOOLS.ARJ", time="18:31") +
                          log_line("U", "CAT", "CAFÉ.ZIP", time="18:32") +
                          log_line("U", "DOT", "EVIL.ZIP", time="18:33") +
                          log_line("U", "EVE", "UNLISTED.ZIP", time="18:34"))
        described.write("UPLOAD.DIR", upload_dir)
        dir_settings = {"DIR_FILES": described.dir + "UPLOAD.DIR;" + described.dir + "GONE.DIR"}
        _, feed = publish("described", described, dir_settings)
        parsed = feedparser.parse(feed)
        check("described: feedparser reads the feed", parsed.bozo == 0, parsed.get("bozo_exception"))
        summaries = {entry.title: entry.get("summary") for entry in parsed.entries}
        check("described: each listed upload has its description and size", summaries == {
            # feedparser gives the content where an entry has no summary.
            "UNLISTED.ZIP, uploaded by EVE": "protocol Z, 900 cps, errors: 0",
            "EVIL.ZIP, uploaded by DOT":
                "<script>alert(1)</script> @HANGUP@\n\ufffd[2J]]> & \ufffd done\n1 bytes",
            "CAFÉ.ZIP, uploaded by CAT": "Café für Jürgen\n77 bytes",
            "TOOLS.ARJ, uploaded by BOB": "Outils français, Ü-ber gut\n2048 bytes",
            "GAME.ZIP, uploaded by ANN": "A space game\nwith sound\nfor VGA and EGA\n123456 bytes",
        }, summaries)
        check("described: the unlisted upload has no summary",
              feed.count(b"<summary") == 4 and b"<summary" not in feed.split(b"<entry>")[1], feed)
        gone = subprocess.run([WATCHER, "--print-feed", described.dir],
                              env=described.env(dir_settings), capture_output=True)
        check("described: a missing DIR file is said, and the feed is printed",
              gone.returncode == 0 and gone.stdout == feed and gone.stderr ==
              b"kvz-xfer-watch: the DIR file " + described.dir.encode() + b"GONE.DIR cannot be "
              b"read: file not found; its files have no description\n", gone)
        _, plain = publish("undescribed", described, {})
        check("undescribed: without DIR_FILES, no summary", b"<summary" not in plain, plain)

        # Ids that survive a move: of the feed's address, of the board's folder, of the host.
        named = {"BOARDNAME": "Night Owl BBS"}
        before = mixed.print_feed(named)
        moved = Board(work, "moved/deeper", read(mixed.dir + "DOWNLOAD.TXT"))
        after = {
            "an address": mixed.print_feed(dict(named, FEED_URL="https://bbs.example/a.xml")),
            "a new address": mixed.print_feed(dict(named, FEED_URL="https://new.example/b")),
            "a new folder": moved.print_feed(named),
            "a new host name": mixed.print_feed(named, hostname="another-host"),
        }
        for what, feed in after.items():
            check("ids: the same after " + what,
                  values(feed, "id") == values(before, "id") and
                  re.search(b"<id>(.*?)</id>", feed).group(1) ==
                  re.search(b"<id>(.*?)</id>", before).group(1), feed)
        feed_id = "urn:uuid:%s" % uuid.uuid5(OURS, "board\nNight Owl BBS")
        check("ids: the feed's is the board's name's", b"<id>%s</id>" % feed_id.encode() in before)
        other = mixed.print_feed(dict(named, BOARDNAME="Day Owl BBS"))
        check("ids: another board's name gives other ids",
              not set(values(other, "id")) & set(values(before, "id")), other)
        pinned = mixed.print_feed(dict(named, FEED_ID="tag:bbs.example,2027:files"))
        check("ids: FEED_ID pins the feed's", b"<id>tag:bbs.example,2027:files</id>" in pinned)

        jing = subprocess.run(["jing", "-c", SCHEMA] + feeds, capture_output=True, text=True)
        check("jing: every feed is valid Atom (%d feeds)" % len(feeds), jing.returncode == 0,
              jing.stdout + jing.stderr)
        vnu = subprocess.run(["java", "-jar", vnu_jar(), "--errors-only", "--format", "gnu"] +
                             pages, capture_output=True, text=True)
        check("the Nu Html Checker: no error on any page (%d pages)" % len(pages),
              vnu.returncode == 0 and not vnu.stdout.strip() and not vnu.stderr.strip(),
              vnu.stdout + vnu.stderr)
    finally:
        shutil.rmtree(work)
    if FAILURES:
        sys.exit("%d failed: %s" % (len(FAILURES), ", ".join(FAILURES)))
    print("all %d checks passed" % PASSED[0])


main()
