#!/usr/bin/env python3
"""Damaged files through the editor's saves, judged page by page by other readers.

    tools/damaged-save-sweep.py [--build DIR] [--work DIR] [--jobs N] [--quick]
                                [--inputs DIR]... [--steps LIST] [--timeout S]
                                [--split-max-pages N]

The inputs: bit-flipped and truncated copies of the PDFs under /usr/share/doc
(the R manuals of r-doc-pdf among them, when installed), always the same ones
(a fixed seed, and the single flips of NAMED_FLIPS), made in the work folder; the damaged fixtures of
tests/platform/damaged and of ../shared/fixtures; and the PDFs of each
--inputs folder (qpdf's test files, say). --quick takes the fixtures alone.

Each input is first read by the program (tools/sweep, built in --build) and
by the outside readers. It is damaged when MuPDF repairs it or cannot read an
object of it (mutool's messages), when qpdf --check finds fault with it, or
when the program cannot read one of its pages. Every damaged input that opens
then goes through each step, each in a process of its own on a copy of the
input, as the editor does it (see tools/sweep/DamagedSaveSweep.cpp): a pen
stroke on the first readable page and Save (stroke), the same on the middle
readable page (stroke-middle), Save twice with a stroke before each (twice),
a stroke and Save a Copy (copy), the page manager deleting the middle page,
Done and Save (pages), and Edit Text on a page and Save (edittext). Then the
Tools page's tools, as a user who takes each sheet's starting values runs
them: Compress (compress), Rotate every page by 90 degrees (rotate), Split
into single pages (split; inputs of more than --split-max-pages pages are
left out) and Watermark (watermark).

Each written file is judged from outside, per reader: Poppler (pdftotext,
its pages matched to page objects through qpdf --show-pages), MuPDF
(mutool draw -F txt and mutool show's page list) and pdf.js (one Node.js
process per file, tools/pdfjs/page-texts.mjs, the tests' reader, with the
pdf.js that the set-up installs beside it; left out, with a warning, where it is not). A page of the output is
the input's page with the same object number; where the output numbers its
objects anew, the page the program wrote there (its pages in the order it
showed them, one less after a deletion); where neither can be told, the page
with the same text. For every input page the user did not change (all but a
deleted page and the page whose text was edited): whether the reader reads
less text there (emptied: none), other text, or no page at all; and whether
the page moved (after a deletion the pages after it move up by one; a
reader whose repair read the input's pages otherwise and reads the output's
as the program showed them is counted apart, its pages where the other
readers read them; so is a page a reader read on into another page's text,
which the output gives as another reader read it, without that text, and a
page a reader read as no other did, other text in the output exactly as one of
them read it). Also:
whether the output starts with the input's bytes, whether every annotation
of the editor's store is in the file on its page (by the id our annotations
carry in /VexaId) or else named by the save's refusal or an alert, whether
pdf.js shows each of those in the file on that page, and the messages qpdf
--check gives on the output that it did not give on the input.

A tool's run ended in outputs (ok), in its alert that a page could not be
read (refused: with what each reader reads on that page of the input; a
tool should refuse only a page no reader reads text on) or in another
alert (failed). Its outputs' pages, in the order the tool made them, stand
for the input's pages as the program read them, and are judged per reader
as a saved file's are: less text, other text, missing (a turned page by its
characters in any order; a watermarked one without the watermark's own
characters). An output reported as made with a page emptied or missing for
some reader is counted as "reported success but lost a page".

Results go to the work folder (results-LABEL.json with everything, and
results-LABEL.csv, one row per input and step); the totals per step and
reader are printed at the end. Readers' readings of the inputs are kept in
the work folder and reused by later runs. Sanitizer reports of the program
(a build configured with -fsanitize=...) are collected per run too.
"""
import argparse
import csv
import glob
import hashlib
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor, as_completed

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCES = ["/usr/share/doc"]


def shared_fixtures():
    """../shared/fixtures beside the checkout; from a worktree, beside the main one."""
    beside = os.path.normpath(os.path.join(ROOT, "..", "shared", "fixtures"))
    if os.path.isdir(beside):
        return beside
    done = subprocess.run(["git", "-C", ROOT, "rev-parse", "--path-format=absolute", "--git-common-dir"],
                          capture_output=True, text=True)
    main = os.path.dirname(done.stdout.strip()) if done.returncode == 0 else ROOT
    return os.path.normpath(os.path.join(main, "..", "shared", "fixtures"))


SHARED_FIXTURES = shared_fixtures()
SKIP = {"refman.pdf", "fullrefman.pdf"}  # thousands of pages: one copy each, below
FLIPS = [1, 2, 4, 8, 16, 32]
# Single flips that once made a tool refuse a page other readers read: (file, byte, mask).
NAMED_FLIPS = [("R-ints.pdf", 229643, 0x80), ("R-admin.pdf", 12023, 0x40)]
CUTS = [0.5, 0.8, 0.97]
EDITOR_STEPS = ["stroke", "stroke-middle", "twice", "copy", "pages", "edittext"]
# The Tools page's tools, run on the input with their sheet's starting values.
TOOL_STEPS = ["compress", "rotate", "split", "watermark"]
STEPS = EDITOR_STEPS + TOOL_STEPS
# A tool's refusal of a page, as its error alert words it.
PAGE_REFUSAL = re.compile(r"^Page (\d+) of .* could not be read\. Nothing was made\.")
# Compress names every page it could not read, after the last colon.
PAGES_REFUSAL = re.compile(r"^Nothing was made: a compressed copy would lose pages of .*: ((?:Page \d+(?:, )?)+)\.$")
# Compress's word that its output would be no smaller: no output, and no fault.
NO_GAIN = "This file is already optimized"
READERS = ["poppler", "mupdf", "pdfjs"]
PDFJS_SCRIPT = os.path.join(ROOT, "tools", "pdfjs", "page-texts.mjs")
PDFJS_FOLDER = os.path.join(ROOT, "tools", "pdfjs")
# SaveErrorReason's values, in order.
REASONS = ["write failed", "permission denied", "document locked", "encode failed", "verification failed",
           "encryption failed", "media failed", "pages unreadable", "cancelled"]
FACTS_VERSION = 3
PROGRAM_TEXT_CUT = 4000  # tools/sweep cuts the text it gives of a page there
# mutool's messages that tell of damage (not of fonts or colour management).
DAMAGE_WORDS = re.compile(
    r"repair|xref|object|\bobj\b|syntax|stream|zlib|flate|inflate|trailer|offset|token|eof|cannot load|"
    r"cannot find|dictionary|array|unexpected|broken|damaged|corrupt|page tree|kids|count", re.I)
SANITIZER = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: (Address|Undefined)")


def run(args, timeout, env=None, cwd=None):
    """(returncode, stdout, stderr) as bytes; returncode None on a timeout."""
    try:
        done = subprocess.run(args, capture_output=True, timeout=timeout, env=env, cwd=cwd)
        return done.returncode, done.stdout, done.stderr
    except subprocess.TimeoutExpired as e:
        return None, e.stdout or b"", e.stderr or b""


def text(data):
    return data.decode("utf-8", "replace")


def squeeze(s):
    """Text as compared: without any white space, which readers lay out differently."""
    return re.sub(r"\s+", "", s)


# ---- inputs ---------------------------------------------------------------


def make_generated(folder):
    """The flipped and truncated copies of the PDFs under /usr/share/doc."""
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(81)
    found = []
    for top in SOURCES:
        for base, _, names in os.walk(top, followlinks=True):
            found += [os.path.join(base, n) for n in names if n.endswith(".pdf")]
    made = []
    seen = set()
    for path in sorted(found):
        real = os.path.realpath(path)
        name = os.path.basename(real)
        if real in seen:
            continue
        seen.add(real)
        data = open(real, "rb").read()
        stem = name[:-4]
        for count in [8] if name in SKIP else FLIPS:
            damaged = bytearray(data)
            for _ in range(count):
                at = rng.randrange(len(damaged))
                damaged[at] ^= 1 << rng.randrange(8)
            made.append((f"{stem}-flip{count}.pdf", bytes(damaged)))
        for cut in [] if name in SKIP else CUTS:
            made.append((f"{stem}-cut{int(cut * 100)}.pdf", data[: int(len(data) * cut)]))
        for named, at, mask in NAMED_FLIPS:
            if named == name and at < len(data):
                damaged = bytearray(data)
                damaged[at] ^= mask
                made.append((f"{stem}-byte{at}x{mask:02x}.pdf", bytes(damaged)))
    paths = []
    for name, data in made:
        path = os.path.join(folder, name)
        if not os.path.exists(path) or open(path, "rb").read() != data:
            open(path, "wb").write(data)
        paths.append(path)
    return paths


def pdfs_in(folder):
    return sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.lower().endswith(".pdf"))


def gather_inputs(args):
    """(label, path) of every input; labels are unique."""
    inputs = []
    folders = [("fixture", os.path.join(ROOT, "tests", "platform", "damaged"))]
    if os.path.isdir(SHARED_FIXTURES):
        folders.append(("shared", SHARED_FIXTURES))
    if not args.quick:
        folders += [(os.path.basename(os.path.normpath(f)), f) for f in args.inputs]
    for prefix, folder in folders:
        inputs += [(f"{prefix}/{os.path.basename(p)}", p) for p in pdfs_in(folder)]
    if not args.quick and not args.no_generated and not glob.glob("/usr/share/doc/r-doc-pdf/manual/*.pdf"):
        print("the R manuals are missing: apt-get install r-doc-pdf", file=sys.stderr)
    if not args.quick and not args.no_generated:
        inputs += [(f"generated/{os.path.basename(p)}", p)
                   for p in make_generated(os.path.join(args.work, "generated"))]
    if args.match:
        inputs = [i for i in inputs if re.search(args.match, i[0])]
    # A file in two folders (a fixture copied into the tests) counts once.
    seen = set()
    unique = []
    for label, path in inputs:
        digest = sha1(path)
        if digest not in seen:
            seen.add(digest)
            unique.append((label, path))
    return unique


# ---- what the outside readers read ----------------------------------------


def poppler_texts(path, timeout):
    """Each page's text as Poppler reads it; None when it reads no page, "timeout" when it takes too long.

    pdftotext ends each page it reads with a form feed and leaves out a page it
    cannot make, so a range of pages that does not come out whole is read again
    in halves, down to the page that Poppler leaves out (read as empty)."""
    rc, out, _ = run(["pdfinfo", path], timeout)
    found = re.search(r"^Pages:\s+(\d+)", text(out), re.M) if rc == 0 else None
    if not found:
        return None
    count = int(found.group(1))
    deadline = time.time() + timeout

    def pages(first, last):
        if time.time() > deadline:
            raise TimeoutError
        rc, out, _ = run(["pdftotext", "-q", "-f", str(first), "-l", str(last), path, "-"], timeout)
        if rc is None:
            raise TimeoutError
        read = text(out).split("\f")[:-1]
        if len(read) == last - first + 1:
            return read
        if first == last:
            return [""]
        middle = (first + last) // 2
        return pages(first, middle) + pages(middle + 1, last)

    try:
        return pages(1, count) if count else []
    except TimeoutError:
        return "timeout"


def mupdf_texts(path, pages, timeout):
    """Each page's text as mutool draws it (an empty text where it draws none), and its messages."""
    folder = tempfile.mkdtemp(prefix="sweep-mutool-")
    try:
        rc, _, err = run(["mutool", "draw", "-q", "-F", "txt", "-o", os.path.join(folder, "p%d.txt"), path], timeout)
        texts = []
        for n in range(1, pages + 1):
            name = os.path.join(folder, f"p{n}.txt")
            texts.append(open(name, encoding="utf-8", errors="replace").read() if os.path.exists(name) else "")
        return texts, text(err), rc
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def pdfjs_pages(path, timeout):
    """pdf.js's pages: {"objects", "texts", "annotations"} (a page it cannot read has
    object 0, empty text and no annotations; a file it cannot open, no pages), or
    "timeout"; None where pdf.js itself fails (no Node.js, a crash: "error" says)."""
    rc, out, err = run(["node", PDFJS_SCRIPT, path], timeout)
    if rc is None:
        return "timeout"
    if rc == 2:
        return {"objects": [], "texts": [], "annotations": [], "unread": 0}
    try:
        pages = json.loads(text(out)) if rc == 0 else None
    except ValueError:
        pages = None
    if not isinstance(pages, list):
        return {"objects": None, "texts": None, "error": f"exit {rc}: " + text(err).strip()[-300:]}
    return {"objects": [p["object"] if p else 0 for p in pages],
            "texts": [p["text"] if p else "" for p in pages],
            "annotations": [p["annotationObjects"] if p else [] for p in pages],
            "unread": sum(p is None for p in pages)}


def pdfjs_usable():
    """Whether node runs the sweep's pdf.js reader (tools/setup.sh installs it in tools/pdfjs)."""
    if not shutil.which("node") or not os.path.exists(os.path.join(PDFJS_FOLDER, "node_modules", "pdfjs-dist")):
        return False
    probe = os.path.join(ROOT, "tests", "platform", "damaged")
    sample = next(iter(pdfs_in(probe)), None) if os.path.isdir(probe) else None
    if sample is None:
        return True
    rc, _, _ = run(["node", PDFJS_SCRIPT, sample], 120)
    return rc in (0, 2)


def qpdf_pages(path, timeout):
    """Object numbers of the pages in qpdf's order (Poppler's too: they read the file's own tree)."""
    rc, out, err = run(["qpdf", "--show-pages", path], timeout)
    if rc is None or rc == 2 and not out:
        return None
    return [int(m.group(1)) for m in re.finditer(r"^page \d+: (\d+) \d+ R", text(out), re.M)]


def mupdf_pages(path, timeout):
    """Object numbers of the pages in MuPDF's order (0 for a page it gives none), and its messages."""
    rc, out, err = run(["mutool", "show", path, "pages"], timeout)
    if rc is None:
        return None, text(err)
    numbered = {int(m.group(1)): int(m.group(2)) for m in re.finditer(r"^page (\d+) = (\d+) \d+ R", text(out), re.M)}
    return [numbered.get(n, 0) for n in range(1, max(numbered, default=0) + 1)], text(err)


def qpdf_check(path, timeout):
    """qpdf --check's exit status and its messages, the file name, numbers and offsets taken out."""
    rc, out, err = run(["qpdf", "--check", path], timeout)
    messages = set()
    for line in (text(out) + "\n" + text(err)).splitlines():
        line = line.replace(path, "FILE").strip()
        if not line or line.startswith(("checking ", "PDF Version", "File is not", "File is linearized",
                                        "No syntax or stream", "errors that qpdf", "R = ", "P = ", "User password",
                                        "Supplied password", "extract for", "print ", "modify ", "qpdf: operation")):
            continue
        messages.add(re.sub(r"\d+", "#", line)[:200])
    return rc, sorted(messages)


def readings(path, timeout, skip=()):
    """What the outside readers make of a file: pages, texts and messages. A reader
    that takes longer than `timeout` reads nothing (texts None); those in `skip` are not asked."""
    # pdf.js, the slowest, reads alongside the others: one process of its own.
    pdfjs_pool = ThreadPoolExecutor(max_workers=1) if "pdfjs" not in skip and "pdfjs" in READERS else None
    pdfjs_future = pdfjs_pool.submit(pdfjs_pages, path, timeout) if pdfjs_pool else None
    qpdf_objects = qpdf_pages(path, timeout)
    mupdf_objects, mupdf_page_messages = mupdf_pages(path, timeout)
    poppler = None if "poppler" in skip else poppler_texts(path, timeout)
    timed_out = []
    if poppler == "timeout":
        poppler = None
        timed_out.append("poppler")
    count = len(mupdf_objects) if mupdf_objects else 0
    mupdf, mupdf_draw_messages = None, ""
    if "mupdf" not in skip:
        mupdf, mupdf_draw_messages, rc = mupdf_texts(path, count, timeout) if count else ([], "", 0)
        if rc is None:
            mupdf = None
            timed_out.append("mupdf")
    check_rc, check_messages = qpdf_check(path, timeout)
    pdfjs = {"objects": None, "texts": None}
    if pdfjs_future is not None:
        pdfjs = pdfjs_future.result()
        pdfjs_pool.shutdown()
        if pdfjs == "timeout":
            pdfjs = {"objects": None, "texts": None}
            timed_out.append("pdfjs")
    return {
        "poppler": {"objects": qpdf_objects, "texts": poppler},
        "mupdf": {"objects": mupdf_objects, "texts": mupdf},
        "pdfjs": pdfjs,
        "mupdf_messages": sorted({l.strip() for l in (mupdf_page_messages + mupdf_draw_messages).splitlines()
                                  if l.strip() and "ICC support" not in l})[:50],
        "qpdf_check": {"rc": check_rc, "messages": check_messages},
        "timed_out": timed_out,
    }


# ---- the program ------------------------------------------------------------


def program_env(home):
    env = dict(os.environ)
    for name, sub in [("HOME", ""), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                      ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "runtime"), ("TMPDIR", "tmp")]:
        env[name] = os.path.join(home, sub)
        os.makedirs(env[name], mode=0o700, exist_ok=True)
    env["QT_QPA_PLATFORM"] = "offscreen"
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
    return env


def sanitizer_report(stderr):
    """The first lines of each sanitizer report: its kind and the top frames."""
    lines = stderr.splitlines()
    reports = []
    for i, line in enumerate(lines):
        if SANITIZER.search(line) and not line.startswith("SUMMARY"):
            frames = [l.strip() for l in lines[i + 1:i + 40] if re.match(r"\s*#\d+ ", l)][:6]
            reports.append({"what": line.strip()[:300], "frames": frames})
    return reports


def run_program(program, step, path, copy, folder, timeout):
    home = os.path.join(folder, "home")
    args = [program, step, path] + ([copy] if copy else [])
    started = time.time()
    rc, out, err = run(args, timeout, env=program_env(home), cwd=folder)
    result = {"rc": rc, "wall": round(time.time() - started, 1)}
    for line in text(out).splitlines():
        if line.startswith("sweep-result "):
            result.update(json.loads(line[len("sweep-result "):]))
    errors = text(err)
    result["sanitizer"] = sanitizer_report(errors)
    if rc is None:
        result["outcome"] = "timeout"
    elif "step" not in result or rc != 0:
        result["outcome"] = "crashed"
        result["stderr"] = errors[-3000:]
    else:
        result["outcome"] = "ran"
    shutil.rmtree(home, ignore_errors=True)
    return result


# ---- judging a written file -------------------------------------------------


def reader_pages(reading):
    """A reader's pages: (object numbers, 0 where unknown, or None; texts or None)."""
    objects, texts = reading["objects"], reading["texts"]
    if texts is None:
        return None, None
    if objects is not None and len(objects) != len(texts):
        objects = None
    return objects, texts


def compare_texts(flat_in, flat):
    """How a reader's text of an output page stands to its text of the input page (both
    without white space): None (the same, or text where the input had none), or
    "emptied", "less" or "other"."""
    if flat == flat_in or not flat_in:
        return None
    if not flat:
        return "emptied"
    return "less" if len(flat) < len(flat_in) else "other"


def unordered_compare(flat_in, flat):
    """As compare_texts, but for the order of the characters and for hyphens: a turned
    page may be read in another order, and its lines broken (and a hyphen at a line's
    end joined) elsewhere."""
    if sorted(flat) == sorted(flat_in):
        return None
    flat_in, flat = (re.sub("[-\u00ad\u2010]", "", t) for t in (flat_in, flat))
    if sorted(flat) == sorted(flat_in):
        return None
    return compare_texts(flat_in, flat)


def watermark_compare(mark):
    """As unordered_compare, the watermark's own characters left aside: each time a
    reader reads the watermark whole on the page, and any further letters of it."""
    from collections import Counter
    mark = squeeze(mark)
    letters = Counter(mark)

    def compare(flat_in, flat):
        if not flat_in:
            return None
        have = Counter(flat)
        for _ in range(flat.count(mark) if mark else 0):
            have -= letters
        wanted = Counter(flat_in)
        if not wanted - have and all(c in letters for c in have - wanted):
            return None
        rest = "".join(sorted(have.elements()))
        return compare_texts("".join(sorted(flat_in)), rest) or "other"
    return compare


def majority_reading(others, k, pages_in):
    """What the other readers agree the input's page k holds (without white space), where
    they read as many pages as this reader and read that page alike; else None."""
    flats = [squeeze(t[k]) for t in others if t is not None and len(t) == pages_in]
    if len(flats) < 2 or any(f != flats[0] for f in flats) or not flats[0]:
        return None
    return flats[0]


def run_on_reading(others, k, pages_in, flat_in, flat, in_flats):
    """Whether this reader read the input's page k on into another page's text,
    as any reader reads that page (a stream's given length ends at a damaged endstream keyword and the reader
    read on through the next objects), and the output gives the page as another
    reader read it in the input, without that other page's text."""
    if not flat or len(flat_in) <= len(flat):
        return False
    if not any(t is not None and len(t) == pages_in and squeeze(t[k]) == flat for t in others):
        return False
    at = flat_in.find(flat)
    if at < 0:
        return False
    # Another page's, as this or another reader reads that page (a repair
    # that read on may read the page those objects draw as empty).
    readings = [in_flats] + [[squeeze(x) for x in t] for t in others if t is not None and len(t) == pages_in]
    pieces = [p for p in (flat_in[:at], flat_in[at + len(flat):]) if p]
    return all(any(piece in r[j] for r in readings for j in range(pages_in) if j != k) for piece in pieces)


def lone_reading_left(others, k, pages_in, flat_in, flat, compare):
    """Whether this reader read the input's page k as no other reader did (its
    own repair of a damaged object: a font given up on draws other glyphs),
    and reads it in the output as one of them read the input (a turned page's
    characters in any order, a watermark's own left out, as the step compares)."""
    flats = [squeeze(t[k]) for t in others if t is not None and len(t) == pages_in]
    return bool(flat) and flat_in not in flats and any(compare(f, flat) is None for f in flats)


def judge_reader(before, after, numbered_alike, shown_out, deleted, edited, compare=compare_texts, others=(),
                 blank_takes_blank=True):
    """Compares one reader's pages of the input and of the output.

    A page this reader read otherwise than every other reader in the input, and
    reads in the output as they all read it in the input, is "disputed", not
    worse: the output took the reading of the majority (a /Length far past its
    stream that Poppler reads on through the next objects, object streams that
    hold each other). So is a page this reader read on into another page's
    text, which the output gives as another reader read it, without that text
    (a right /Length ending at an endstream keyword with a byte changed), and
    a page this reader alone read as it did, which reads otherwise in the
    output exactly as another reader read the input (its repair gave up on
    the page's fonts where the others read them).

    before/after: (objects, texts); numbered_alike: the output keeps the
    input's object numbers (it starts with the input's bytes); shown_out: the
    input's page objects in the order the program wrote them; deleted/edited:
    (object, shown index, text the program read there) or None.
    """
    in_objects, in_texts = before
    out_objects, out_texts = after
    verdict = {"mode": None, "checked": 0, "same": 0, "less": 0, "emptied": 0, "other": 0, "missing": 0,
               "moved": 0, "reordered": 0, "gained": 0, "disputed": 0, "blank_missing": 0, "pages_in": len(in_texts or []),
               "pages_out": len(out_texts or []),
               "bad": []}
    if not in_texts:
        verdict["mode"] = "input unread"
        return verdict
    out_texts = out_texts or []
    flat_out = [squeeze(t) for t in out_texts]
    in_flats = [squeeze(t) for t in in_texts]
    def resolve(change):
        """The reader's input page a change was made to: by its object where both sides
        know it (of a page the tree lists twice, the one nearest the program's place),
        unless its text is unlike the one the program read there and another page's is
        like it (qpdf's order, which stands for Poppler's, may differ from Poppler's in a
        damaged tree); else the page whose text is most like it; else the program's place.
        A reader that names the objects of its pages and not this one may have read no
        such page (MuPDF's repair of a damaged tree reaches fewer pages): only a page with
        its very text, or one it names no object of with a text like it, stands for it;
        else none does, and no page is expected to move up."""
        if not change:
            return None
        obj, place, said = change
        # The program gives a page's text cut at PROGRAM_TEXT_CUT characters:
        # a page is then judged by as much of its own.
        cut = len(squeeze(said or "")) if len(said or "") >= PROGRAM_TEXT_CUT else None
        said = squeeze(said or "")
        def like(i):
            return likeness(said, squeeze(in_texts[i])[:cut])
        alike = None
        if said:
            alike = max(range(len(in_texts)), key=lambda i: (like(i), -abs(i - place)))
            if like(alike) < 0.6:
                alike = None
        if in_objects and obj and obj in in_objects:
            twins = [i for i, o in enumerate(in_objects) if o == obj]
            by_object = min(twins, key=lambda i: abs(i - place))
            if alike is None or like(alike) < max(0.8, like(by_object) + 0.2):
                return by_object
        elif in_objects and obj and said:
            # A page the reader names by another object is not it unless it
            # has its very text; one it names by none may be it.
            fits = [i for i in range(len(in_texts)) if like(i) >= (0.95 if in_objects[i] else 0.6)]
            return max(fits, key=lambda i: (like(i), -abs(i - place))) if fits else None
        return alike if alike is not None else place

    gone = resolve(deleted)
    left_out = {x for x in (gone, resolve(edited)) if x is not None}

    # Each output place a page object has, in order: a page the tree lists
    # twice is matched occurrence by occurrence.
    where = None
    if numbered_alike and in_objects and out_objects:
        verdict["mode"] = "object"
        listed = out_objects
    elif in_objects and shown_out and all(shown_out) and len(out_texts) == len(shown_out):
        verdict["mode"] = "shown"
        listed = shown_out
    else:
        verdict["mode"] = "text"
        listed = None
    if listed is not None:
        where = {}
        for p, o in enumerate(listed):
            where.setdefault(o, []).append(p)
    used = set()
    placed = []  # (input place, output place) of the pages whose place is known
    for k, in_text in enumerate(in_texts):
        if k in left_out:
            continue
        expected = k - (1 if gone is not None and gone < k else 0)
        flat_in = squeeze(in_text)
        matched = False  # the output page is this page's by its object or its text
        at = None
        if where is not None and in_objects[k]:
            places = where.get(in_objects[k])
            at = places.pop(0) if places else None
            matched = at is not None
        # A page whose object the output lacks (or a reader gave none, or made one
        # up mending the tree) is looked for by its text.
        if not matched and flat_in:
            found = [p for p, t in enumerate(flat_out) if compare(flat_in, t) is None and p not in used]
            # A page the reader read twice in the input (the same object
            # listed twice, as pdf.js reads a tree whose count runs past its
            # kids) is found in the output once.
            if not found and in_objects and in_objects[k] and in_objects[k] in in_objects[:k]:
                found = [p for p, t in enumerate(flat_out) if compare(flat_in, t) is None]
            at = min(found, key=lambda p: abs(p - expected)) if found else None
            matched = at is not None
            if at is None and expected < len(flat_out):
                at = expected  # compared with the page at its place
        elif not matched and listed is None and blank_takes_blank:
            # A blank page known by neither object nor text takes a blank
            # page of the output, not the place of a page with words (which
            # would leave that page's own words nowhere to be found).
            blank = [p for p, t in enumerate(flat_out) if not t and p not in used]
            at = min(blank, key=lambda p: abs(p - expected)) if blank else None
        elif not matched:
            at = expected if expected < len(flat_out) else None
        verdict["checked"] += 1
        if at is None:
            if flat_in:
                verdict["missing"] += 1
                verdict["bad"].append([k + 1, "missing"])
            else:
                verdict["blank_missing"] += 1
                verdict["bad"].append([k + 1, "blank missing"])
            continue
        used.add(at)
        flat = flat_out[at]
        kind = compare(flat_in, flat)
        majority = majority_reading(others, k, len(in_texts)) if kind else None
        if majority is not None and compare(majority, flat) is None:
            verdict["disputed"] += 1
            verdict["bad"].append([k + 1, "disputed", at + 1])
            kind = None
        elif kind == "other" and lone_reading_left(others, k, len(in_texts), flat_in, flat, compare):
            verdict["disputed"] += 1
            verdict["bad"].append([k + 1, "disputed: read as another reader read the input", at + 1])
            kind = None
        elif kind and run_on_reading(others, k, len(in_texts), flat_in, flat, in_flats):
            verdict["disputed"] += 1
            verdict["bad"].append([k + 1, "disputed: read on into another page", at + 1])
            kind = None
        elif kind is None and not flat_in and flat:
            verdict["gained"] += 1
        elif kind is None:
            verdict["same"] += 1
        elif kind == "emptied":
            verdict["emptied"] += 1
            verdict["less"] += 1
        else:
            verdict[kind] += 1
        if kind:
            verdict["bad"].append([k + 1, kind, at + 1])
        if matched:
            placed.append((k, at))
            if at != expected:
                verdict["moved"] += 1
                if not kind:
                    verdict["bad"].append([k + 1, "moved", at + 1])
    verdict["reordered"] = len(placed) - longest_rising([at for _, at in placed])
    verdict["worse"] = verdict["less"] + verdict["other"] + verdict["missing"]
    verdict["bad"] = verdict["bad"][:30]
    return verdict


def likeness(a, b):
    """How alike two texts are by the characters they hold, 0 to 1."""
    if not a or not b:
        return 0.0
    from collections import Counter
    common = sum((Counter(a) & Counter(b)).values())
    return common / max(len(a), len(b))


def longest_rising(values):
    """Length of the longest strictly rising subsequence: the pages that kept their order."""
    import bisect
    tails = []
    for v in values:
        i = bisect.bisect_left(tails, v)
        tails[i:i + 1] = [v]
    return len(tails)


def annotations_in(path, timeout):
    """Where our annotations are in a file: {id: [page object, ...]}, the page objects in
    order, and {id: [annotation object, ...]}.

    Every page object is looked at, those of MuPDF's and qpdf's page trees and
    any other with /Type /Page: where MuPDF cannot read the tree (or mends
    another one) Poppler and qpdf may still read the page an annotation is
    on. The order is MuPDF's, else qpdf's."""
    rc, out, _ = run(["mutool", "show", "-g", path, "pages/*"], timeout)
    pages = [int(m.group(1)) for m in re.finditer(r"^(\d+) \d+ obj ", text(out), re.M)]
    qpdf_listed = qpdf_pages(path, timeout) or []
    known = set(pages) | set(qpdf_listed)
    if not pages:
        pages = qpdf_listed
    rc, out, _ = run(["mutool", "show", "-g", path, "grep"], timeout)
    bodies = {int(m.group(1)): m.group(2) for m in re.finditer(r"^(\d+) \d+ obj (.*)$", text(out), re.M)}
    page_of = {}
    for number, body in bodies.items():
        if number not in known and not re.search(r"/Type\s*/Page(?![A-Za-z])", body):
            continue
        listed = re.search(r"/Annots\s*\[([^\]]*)\]", body)
        ref = re.search(r"/Annots\s+(\d+) \d+ R", body)
        refs = listed.group(1) if listed else bodies.get(int(ref.group(1)), "") if ref else ""
        for r in re.findall(r"(\d+) \d+ R", refs):
            page_of.setdefault(int(r), []).append(number)
    found = {}
    objects = {}
    for number, body in bodies.items():
        vexa = re.search(r"/VexaId\s*\(([^)]*)\)", body)
        if vexa:
            found.setdefault(vexa.group(1), []).extend(page_of.get(number, [None]))
            objects.setdefault(vexa.group(1), []).append(number)
    return found, pages, objects


def judge_annotations(result, path, numbered_alike, timeout, pdfjs=None):
    """Each annotation of the store: in the file on its page or on another; else
    named (a refusal or an alert names its page), refused (a save said it
    failed; the file stays as it was) or lost (the save said it saved).

    Of those in the file on their page, whether pdf.js (its reading of the
    file, when it has one) shows them on that page (pdfjs_shown), on another
    (pdfjs_elsewhere), or not at all on a page it reads (pdfjs_unseen); an
    annotation on a page pdf.js does not read is left out (pdfjs_no_page):
    the pages' judgement tells of those."""
    store = result.get("store", [])
    verdict = {"store": len(store), "on_page": 0, "other_page": 0, "named": 0, "refused": 0, "lost": 0,
               "lost_ids": [], "pdfjs_shown": 0, "pdfjs_elsewhere": 0, "pdfjs_unseen": 0, "pdfjs_no_page": 0,
               "pdfjs_unseen_ids": []}
    if not store:
        return verdict
    found, out_pages, annotation_objects = annotations_in(path, timeout)
    pdfjs_on = None  # {annotation object: [page object pdf.js shows it on, ...]}
    if pdfjs and pdfjs.get("texts") is not None and pdfjs.get("annotations") is not None:
        pdfjs_on = {}
        for page, listed in zip(pdfjs["objects"], pdfjs["annotations"]):
            for number in listed:
                pdfjs_on.setdefault(number, []).append(page)
    saves = result.get("saves", [])
    failed = any(not s["ok"] for s in saves) or result.get("step") == "copy" and not result.get("copyWritten")
    refused_pages = {p for s in saves for p in s.get("pages", [])}
    alerts = " ".join(result.get("alerts", []))
    for a in store:
        places = [p for p in found.get(a["id"], []) if p is not None]
        if numbered_alike:
            expected = a["inputObject"]
        else:
            expected = out_pages[a["page"]] if a["page"] < len(out_pages) else None
        if expected in places:
            verdict["on_page"] += 1
            if pdfjs_on is not None:
                shown = [p for n in annotation_objects.get(a["id"], []) for p in pdfjs_on.get(n, [])]
                if expected in shown:
                    verdict["pdfjs_shown"] += 1
                elif expected not in pdfjs["objects"]:
                    verdict["pdfjs_no_page"] += 1
                elif shown:
                    verdict["pdfjs_elsewhere"] += 1
                else:
                    verdict["pdfjs_unseen"] += 1
                    verdict["pdfjs_unseen_ids"].append(f"{a['type']} on page {a['page'] + 1}")
        elif places:
            verdict["other_page"] += 1
        elif a["page"] in refused_pages or re.search(rf"\bPages? ([0-9, and]*\b)?{a['page'] + 1}\b", alerts):
            verdict["named"] += 1
        elif failed:
            verdict["refused"] += 1
        else:
            verdict["lost"] += 1
            verdict["lost_ids"].append(f"{a['type']} on page {a['page'] + 1}")
    verdict["lost_ids"] = verdict["lost_ids"][:10]
    verdict["pdfjs_unseen_ids"] = verdict["pdfjs_unseen_ids"][:10]
    return verdict


def others_read(facts, reader):
    """The other readers' texts of the input's pages (None where one read none)."""
    return [facts["readings"][r]["texts"] for r in READERS if r != reader]


def judge(facts, result, step, work_copy, output, timeout):
    """Everything the step's written file is judged on."""
    original = facts["bytes_path"]
    data_in = open(original, "rb").read()
    verdict = {"written": os.path.exists(output)}
    if not verdict["written"]:
        return verdict
    data_out = open(output, "rb").read()
    verdict["unchanged"] = data_out == data_in
    verdict["starts_with_input"] = data_out[: len(data_in)] == data_in
    if step == "copy":
        verdict["original_unchanged"] = open(work_copy, "rb").read() == data_in
    unread = [r for r in READERS if facts["readings"][r]["texts"] is None]
    after = facts["readings"] if verdict["unchanged"] else readings(output, timeout, unread)
    shown = result.get("pageObjects") or []
    deleted = edited = None
    d, e = result.get("deleted", {}), result.get("edited", {})
    if step == "pages" and d.get("page", -1) >= 0 and result.get("saves") and not verdict["unchanged"]:
        deleted = (d.get("object"), d["page"], d.get("text"))
    if step == "edittext" and e.get("page", -1) >= 0:
        edited = (e.get("object"), e["page"], e.get("text"))
    shown_out = [o for i, o in enumerate(shown) if not deleted or i != deleted[1]]
    alike = verdict["starts_with_input"]
    for reader in READERS:
        if reader in after.get("timed_out", []):
            verdict[reader] = {"mode": "reader timed out", "checked": 0, "bad": []}
            continue
        verdict[reader] = judge_reader(reader_pages(facts["readings"][reader]), reader_pages(after[reader]), alike,
                                       shown_out, deleted, edited, others=others_read(facts, reader))
        # A reader whose repair read the input's pages otherwise (MuPDF taking
        # the later of two copies of a tree node) and reads the output's as the
        # program showed them, as the other readers read the input: its pages
        # stand where those read them. Counted apart, not as moved.
        v = verdict[reader]
        out_objects = reader_pages(after[reader])[0]
        if v.get("moved") and alike and shown_out and out_objects == shown_out:
            v["moved_to_shown"] = v["moved"]
            v["moved"] = 0
            v["bad"] = [b for b in v["bad"] if b[1] != "moved"]
    verdict["annotations"] = judge_annotations(result, output, alike, timeout,
                                               None if "pdfjs" in after.get("timed_out", []) else after.get("pdfjs"))
    rc_in = facts["readings"]["qpdf_check"]["rc"]
    rc_out = after["qpdf_check"]["rc"]
    new = sorted(set(after["qpdf_check"]["messages"]) - set(facts["readings"]["qpdf_check"]["messages"]))
    verdict["qpdf"] = {"rc_in": rc_in, "rc_out": rc_out, "new": new[:10], "new_count": len(new),
                       "new_error": rc_out == 2 and rc_in != 2 or any("WARNING" not in m for m in new)}
    return verdict


def pdfjs_many(paths, timeout):
    """pdf.js's pages of each file, as pdfjs_pages gives them, read by one Node.js process;
    None where it fails or takes too long."""
    try:
        done = subprocess.run(["node", PDFJS_SCRIPT], input="\n".join(paths) + "\n", capture_output=True,
                              text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    lines = done.stdout.splitlines()
    if done.returncode != 0 or len(lines) != len(paths):
        return None
    read = []
    for line in lines:
        pages = json.loads(line)
        if pages is None:
            read.append({"objects": [], "texts": [], "annotations": [], "unread": 0})
        else:
            read.append({"objects": [p["object"] if p else 0 for p in pages],
                         "texts": [p["text"] if p else "" for p in pages],
                         "annotations": [p["annotationObjects"] if p else [] for p in pages],
                         "unread": sum(p is None for p in pages)})
    return read


def tool_outcome(result):
    """What the tool showed: "ok" (a result with its outputs), "refused" (a page it could
    not read; the page), "no gain" (Compress made nothing smaller), "no run" (it never
    ran or never ended) or "failed"."""
    tool = result.get("tool", {})
    errors = tool.get("errors", [])
    # Told of in a notice, or in an error alert by builds before the notice.
    if any(said.startswith(NO_GAIN) for said in tool.get("notices", []) + errors[:1]):
        return "no gain", None
    if errors:
        refusal = PAGE_REFUSAL.match(errors[0])
        if refusal:
            return "refused", [int(refusal.group(1))]
        refusal = PAGES_REFUSAL.match(errors[0])
        if refusal:
            return "refused", [int(n) for n in re.findall(r"\d+", refusal.group(1))]
        return "failed", None
    if tool.get("outputs") and tool.get("finished"):
        return "ok", None
    return "no run", None


def judge_tool(facts, result, step, timeout):
    """A tool's outputs against the input, page by page per reader; a refusal with what
    each reader reads of the page it refused."""
    tool = result.get("tool", {})
    outcome, page = tool_outcome(result)
    pages = page or []
    verdict = {"written": outcome == "ok", "outcome": outcome, "refused_page": pages[0] if pages else None,
               "error": (tool.get("errors") or tool.get("sheetRefusals") or [""])[0][:300]}
    if outcome == "refused":
        # The reader's page with the page object the program read there, else the
        # page at that place.
        shown = result.get("pageObjects") or []
        verdict["refused_reads"] = {}
        for reader in READERS:
            objects, texts = reader_pages(facts["readings"][reader])
            reads = []
            for page in pages:
                number = shown[page - 1] if 0 < page <= len(shown) else 0
                at = objects.index(number) if number and objects and number in objects else page - 1
                read = texts[at] if texts and 0 <= at < len(texts) else None
                if read is not None:
                    reads.append(" ".join(read.split()))
            verdict["refused_reads"][reader] = " ".join(reads)[:200] if reads else None
    if outcome != "ok":
        return verdict
    outputs = tool["outputs"]
    verdict["outputs"] = len(outputs)
    verdict["report"] = tool.get("report", "")
    # One output: read as a saved file is. Several (split): each by Poppler and
    # MuPDF, pdf.js reading them all in one process; their pages in turn.
    if len(outputs) == 1:
        after = readings(outputs[0], timeout)
    else:
        parts = [readings(o, timeout, ("pdfjs",)) for o in outputs]
        after = {"timed_out": sorted({r for p in parts for r in p["timed_out"]}),
                 "qpdf_check": {"rc": max((p["qpdf_check"]["rc"] or 0 for p in parts), default=0),
                                "messages": sorted({m for p in parts for m in p["qpdf_check"]["messages"]})}}
        for reader in ["poppler", "mupdf"]:
            texts = [p[reader]["texts"] for p in parts]
            after[reader] = {"objects": None,
                             "texts": None if any(t is None for t in texts) else [x for t in texts for x in t]}
        if "pdfjs" in READERS:
            many = pdfjs_many(outputs, timeout * 4)
            after["pdfjs"] = {"objects": None, "texts": None if many is None else [x for m in many for x in m["texts"]]}
            if many is None:
                after["timed_out"].append("pdfjs")
    compare = compare_texts
    if step == "rotate":
        compare = unordered_compare
    elif step == "watermark":
        marks = [t.split("=", 1)[1] for t in tool.get("sheetStrings", []) if t.startswith("text=")]
        compare = watermark_compare(marks[0] if marks else "")
    shown = result.get("pageObjects") or []
    verdict["lost_page"] = False
    for reader in READERS:
        if reader in after.get("timed_out", []):
            verdict[reader] = {"mode": "reader timed out", "checked": 0, "bad": []}
            continue
        out_objects, out_texts = reader_pages(after[reader])
        # A watermark writes on blank pages: they are found at their place.
        verdict[reader] = judge_reader(reader_pages(facts["readings"][reader]), (None, out_texts), False, shown,
                                       None, None, compare, others_read(facts, reader),
                                       blank_takes_blank=step != "watermark")
        # Moves are not judged here: the outputs number their pages anew.
        verdict[reader]["moved"] = verdict[reader]["reordered"] = 0
        if verdict[reader].get("emptied") or verdict[reader].get("missing"):
            verdict["lost_page"] = True
    rc_in = facts["readings"]["qpdf_check"]["rc"]
    rc_out = after["qpdf_check"]["rc"]
    new = sorted(set(after["qpdf_check"]["messages"]) - set(facts["readings"]["qpdf_check"]["messages"]))
    verdict["qpdf"] = {"rc_in": rc_in, "rc_out": rc_out, "new": new[:10], "new_count": len(new),
                       "new_error": rc_out == 2 and rc_in != 2 or any("WARNING" not in m for m in new)}
    return verdict


# ---- the sweep ----------------------------------------------------------------


def sha1(path):
    return hashlib.sha1(open(path, "rb").read()).hexdigest()


def input_facts(program, label, path, work, timeout, reader_timeout):
    """The program's and the readers' view of an input (the readers' kept between runs)."""
    digest = sha1(path)
    cache = os.path.join(work, "readings", digest + ".json")
    facts = None
    if os.path.exists(cache):
        facts = json.load(open(cache))
        if facts.get("version") != FACTS_VERSION:
            facts = None
    if facts is None:
        facts = {"version": FACTS_VERSION, "readings": readings(path, reader_timeout)}
        os.makedirs(os.path.dirname(cache), exist_ok=True)
        json.dump(facts, open(cache, "w"))
    facts["label"] = label
    facts["bytes_path"] = path
    facts["size"] = os.path.getsize(path)
    folder = os.path.join(work, "probe", digest)
    os.makedirs(folder, exist_ok=True)
    probe = run_program(program, "probe", path, None, folder, timeout)
    shutil.rmtree(folder, ignore_errors=True)
    facts["probe"] = probe
    facts["opens"] = bool(probe.get("opened"))
    reasons = []
    if probe.get("unreadable"):
        reasons.append("program: unreadable pages")
    messages = facts["readings"]["mupdf_messages"]
    if any("repair" in m.lower() for m in messages):
        reasons.append("mupdf: repaired")
    elif any(DAMAGE_WORDS.search(m) for m in messages):
        reasons.append("mupdf: objects")
    if facts["readings"]["qpdf_check"]["rc"] not in (0, None):
        reasons.append("qpdf: check")
    facts["damage"] = reasons
    return facts


def sweep_step(program, facts, step, work, timeout, reader_timeout, keep, split_max=None):
    if step == "split" and split_max is not None and (facts["probe"].get("pages") or 0) > split_max:
        return {"file": facts["label"], "step": step,
                "result": {"outcome": "skipped", "pages": facts["probe"].get("pages"), "sanitizer": []}}
    stem = re.sub(r"[^A-Za-z0-9._-]", "_", facts["label"])[:-4]
    folder = os.path.join(work, "runs", stem, step)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    name = os.path.basename(facts["bytes_path"])
    work_copy = os.path.join(folder, name)
    shutil.copyfile(facts["bytes_path"], work_copy)
    os.chmod(work_copy, 0o600)
    copy = os.path.join(folder, "copy-" + name) if step == "copy" else None
    if step in TOOL_STEPS:
        copy = os.path.join(folder, "out")  # the tool's output folder
    result = run_program(program, step, work_copy, copy, folder, timeout)
    entry = {"file": facts["label"], "step": step, "result": result}
    if result["outcome"] == "ran" and step in TOOL_STEPS:
        entry["verdict"] = judge_tool(facts, result, step, reader_timeout)
    elif result["outcome"] == "ran":
        entry["verdict"] = judge(facts, result, step, work_copy, copy or work_copy, reader_timeout)
    if not keep and not worse(entry):
        shutil.rmtree(folder, ignore_errors=True)
    return entry


def worse(entry):
    """Whether a step's outcome shows any fault the sweep looks for."""
    r, v = entry["result"], entry.get("verdict")
    if r["outcome"] == "skipped":
        return False
    if r["outcome"] != "ran" or r.get("sanitizer") or v is None:
        return True
    if entry["step"] in TOOL_STEPS:
        if v["outcome"] != "ok":
            return v["outcome"] in ("failed", "no run") or bool(read_on_refused(v))
        return v["qpdf"]["new_error"] or any(v[reader].get("worse") for reader in READERS)
    a = v.get("annotations", {}) if v.get("written") else {}
    if not v.get("written") or a["lost"] or a["other_page"] or a["pdfjs_unseen"] or a["pdfjs_elsewhere"]:
        return True
    if v["qpdf"]["new_error"]:
        return True
    return any(v[reader].get("worse") or v[reader].get("moved") for reader in READERS)


def read_on_refused(verdict):
    """The readers that read text on the page a tool refused."""
    return [r for r, t in verdict.get("refused_reads", {}).items() if t]


def tool_summary(step, done):
    """The totals of a tool's step: how its runs ended, and per reader its outputs' pages."""
    lines = []
    ran = [e for e in done if e["result"]["outcome"] == "ran"]
    outcomes = [e["verdict"]["outcome"] for e in ran]
    judged = [e for e in ran if e["verdict"]["outcome"] == "ok"]
    refused = [e["verdict"] for e in ran if e["verdict"]["outcome"] == "refused"]
    why = {}
    for e in ran:
        if e["verdict"]["outcome"] in ("failed", "no run"):
            said = re.sub(r"\d+", "#", e["verdict"]["error"])[:80] or "nothing shown"
            why[said] = why.get(said, 0) + 1
    notes = {
        "runs": len(done),
        "crashed": sum(e["result"]["outcome"] == "crashed" for e in done),
        "timeouts": sum(e["result"]["outcome"] == "timeout" for e in done),
        "sanitizer": sum(bool(e["result"].get("sanitizer")) for e in done),
        "skipped (too many pages)": sum(e["result"]["outcome"] == "skipped" for e in done),
        "runs ok/failed/refused": f"{outcomes.count('ok')}/{outcomes.count('failed') + outcomes.count('no run')}/"
                                  f"{outcomes.count('refused')}",
        "no smaller output": outcomes.count("no gain"),
        "refused where Poppler/MuPDF/pdf.js read text": "/".join(
            str(sum(bool((v.get("refused_reads") or {}).get(r)) for v in refused)) for r in READERS),
        "reported success but lost a page": sum(e["verdict"]["lost_page"] for e in judged),
        "outputs": sum(e["verdict"]["outputs"] for e in judged),
        "failures by message": ", ".join(f"{k!r} {v}" for k, v in sorted(why.items())) or "none",
    }
    lines.append(f"{step}: " + ", ".join(f"{k} {v}" for k, v in notes.items()))
    for reader in READERS:
        vs = [e["verdict"][reader] for e in judged]
        total = {k: sum(v.get(k, 0) for v in vs) for k in ["checked", "less", "emptied", "other", "missing", "gained",
                                                            "disputed", "blank_missing"]}
        files = sum(bool(v.get("worse")) for v in vs)
        slow = sum(v["mode"] == "reader timed out" for v in vs)
        lines.append(f"  {reader}: pages checked {total['checked']}, less text {total['less']} "
                     f"(emptied {total['emptied']}), other text {total['other']}, missing {total['missing']} "
                     f"— in {files} files; gained text {total['gained']}; read as the other readers read the input "
                     f"{total['disputed']}; blank pages not in the output {total['blank_missing']}; outputs it took "
                     f"too long to read {slow}")
    q = [e["verdict"]["qpdf"] for e in judged]
    lines.append(f"  qpdf --check: runs checked {len(q)}, passing before {sum(x['rc_in'] == 0 for x in q)} "
                 f"after {sum(x['rc_out'] == 0 for x in q)}, new messages in {sum(bool(x['new_count']) for x in q)} "
                 f"runs, new errors in {sum(bool(x['new_error']) for x in q)} runs")
    return lines


def summary(entries):
    """The totals per step and reader."""
    lines = []
    for step in STEPS:
        done = [e for e in entries if e["step"] == step]
        if not done:
            continue
        if step in TOOL_STEPS:
            lines += tool_summary(step, done)
            continue
        ran = [e for e in done if e["result"]["outcome"] == "ran"]
        judged = [e for e in ran if e.get("verdict", {}).get("written")]
        saves = [s for e in ran for s in e["result"].get("saves", [])]
        refused = sum(not s["ok"] for s in saves)
        notes = {
            "runs": len(done),
            "crashed": sum(e["result"]["outcome"] == "crashed" for e in done),
            "timeouts": sum(e["result"]["outcome"] == "timeout" for e in done),
            "sanitizer": sum(bool(e["result"].get("sanitizer")) for e in done),
            "saves ok/failed": f"{len(saves) - refused}/{refused}",
            "unchanged": sum(e["verdict"].get("unchanged", False) for e in judged),
            "appended": sum(e["verdict"]["starts_with_input"] and not e["verdict"]["unchanged"] for e in judged),
            "rewritten": sum(not e["verdict"]["starts_with_input"] for e in judged),
        }
        if step == "copy":
            notes["copies written"] = sum(e["verdict"].get("written", False) for e in ran)
            notes["original kept"] = sum(e["verdict"].get("original_unchanged", False) for e in judged)
        if step == "pages":
            notes["deleted"] = sum(e["result"].get("deleted", {}).get("page", -1) >= 0 and bool(
                e["result"].get("saves")) for e in ran)
        if step == "edittext":
            notes["edited"] = sum(e["result"].get("edited", {}).get("page", -1) >= 0 for e in ran)
        a = [e["verdict"]["annotations"] for e in judged]
        notes["annotations on page/other page/named/refused/lost"] = "/".join(
            str(sum(x[k] for x in a)) for k in ["on_page", "other_page", "named", "refused", "lost"])
        notes["drawn on unreadable pages"] = sum(not e["result"].get("drawnOn", {}).get("readable", True)
                                                 for e in ran if e["result"].get("strokes"))
        why = {}
        for s in saves:
            if not s["ok"]:
                reason = REASONS[s["reason"]] if 0 <= s.get("reason", -1) < len(REASONS) else str(s.get("reason"))
                why[reason] = why.get(reason, 0) + 1
        notes["files refused"] = sum(any(not s["ok"] for s in e["result"].get("saves", [])) for e in ran)
        notes["refusals by reason"] = ", ".join(f"{k} {v}" for k, v in sorted(why.items())) or "none"
        lines.append(f"{step}: " + ", ".join(f"{k} {v}" for k, v in notes.items()))
        for reader in READERS:
            vs = [e["verdict"][reader] for e in judged]
            total = {k: sum(v.get(k, 0) for v in vs) for k in
                     ["checked", "less", "emptied", "other", "missing", "moved", "moved_to_shown", "reordered",
                      "gained", "disputed"]}
            files = sum(bool(v.get("worse")) for v in vs)
            moved_files = sum(bool(v.get("moved")) for v in vs)
            slow = sum(v["mode"] == "reader timed out" for v in vs)
            lines.append(f"  {reader}: pages checked {total['checked']}, less text {total['less']} "
                         f"(emptied {total['emptied']}), other text {total['other']}, missing {total['missing']} "
                         f"— in {files} files; moved {total['moved']} (in {moved_files} files), of them out of "
                         f"order {total['reordered']}; moved to where the program shows them (its input read "
                         f"otherwise) {total['moved_to_shown']}; gained text {total['gained']}; read as the other "
                         f"readers read the input {total['disputed']}; outputs it took too long "
                         f"to read {slow}")
        if "pdfjs" in READERS:
            lines.append("  pdfjs: of the annotations in the file on their page, shown there/elsewhere/not at all "
                         + "/".join(str(sum(x[k] for x in a)) for k in ["pdfjs_shown", "pdfjs_elsewhere",
                                                                      "pdfjs_unseen"])
                         + f"; on pages it does not read {sum(x['pdfjs_no_page'] for x in a)}")
        q = [e["verdict"]["qpdf"] for e in judged]
        lines.append(f"  qpdf --check: files checked {len(q)}, passing before {sum(x['rc_in'] == 0 for x in q)} "
                     f"after {sum(x['rc_out'] == 0 for x in q)}, new messages in {sum(bool(x['new_count']) for x in q)} "
                     f"files, new errors in {sum(bool(x['new_error']) for x in q)} files")
    return lines


def csv_rows(entries):
    for e in entries:
        r, v = e["result"], e.get("verdict", {})
        row = {"file": e["file"], "step": e["step"], "outcome": r["outcome"], "seconds": r.get("wall"),
               "pages": r.get("pages"), "unreadable": len(r.get("unreadable", [])),
               "saves": " ".join("ok" if s["ok"] else f"failed({s.get('reason')})" for s in r.get("saves", [])),
               "written": v.get("written"), "unchanged": v.get("unchanged"),
               "starts_with_input": v.get("starts_with_input"),
               "sanitizer": "; ".join(s["what"] for s in r.get("sanitizer", []))[:300],
               "alerts": " || ".join(r.get("alerts", []))[:300]}
        for reader in READERS:
            rv = v.get(reader, {})
            for k in ["mode", "checked", "less", "emptied", "other", "missing", "moved", "reordered", "disputed"]:
                row[f"{reader}_{k}"] = rv.get(k)
            row[f"{reader}_bad"] = json.dumps(rv.get("bad", []))[:300]
        if e["step"] in TOOL_STEPS:
            row["saves"] = v.get("outcome")
            row["alerts"] = (v.get("error") or v.get("report") or "")[:300]
            if v.get("refused_page"):
                row["saves"] += f"(page {v['refused_page']}: " + json.dumps(v.get("refused_reads"))[:200] + ")"
        a = v.get("annotations", {})
        for k in ["store", "on_page", "other_page", "named", "refused", "lost", "pdfjs_unseen", "pdfjs_elsewhere"]:
            row[f"annotations_{k}"] = a.get(k)
        row["qpdf_new"] = " | ".join(v.get("qpdf", {}).get("new", []))[:300]
        yield row


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="the build folder whose program runs")
    parser.add_argument("--no-build", action="store_true", help="run the program as it is built")
    parser.add_argument("--label", help="names the results (default: from the build folder)")
    parser.add_argument("--work", default="/tmp/davu-damaged-save-sweep")
    parser.add_argument("--jobs", type=int, default=max(2, (os.cpu_count() or 4) // 2))
    parser.add_argument("--timeout", type=int, default=900, help="seconds for each run of the program")
    parser.add_argument("--reader-timeout", type=int, default=180,
                        help="seconds for each run of a reader (a reader slower on an input is not asked)")
    parser.add_argument("--inputs", action="append", default=[], help="a folder of more PDFs to take")
    parser.add_argument("--quick", action="store_true", help="the damaged fixtures alone")
    parser.add_argument("--no-generated", action="store_true", help="no flipped or truncated copies")
    parser.add_argument("--match", help="only inputs whose label matches this pattern")
    parser.add_argument("--steps", default=",".join(STEPS))
    parser.add_argument("--all", action="store_true", help="also the inputs that are not damaged")
    parser.add_argument("--keep", action="store_true", help="keep every written file (else only faulty ones)")
    parser.add_argument("--split-max-pages", type=int, default=400,
                        help="split only inputs of at most this many pages (each page an output to read)")
    args = parser.parse_args()
    steps = [s for s in args.steps.split(",") if s]
    if any(s not in STEPS for s in steps):
        parser.error(f"steps are {','.join(STEPS)}")
    for tool in ["pdftotext", "mutool", "qpdf"]:
        if not shutil.which(tool):
            sys.exit(f"{tool} is needed")
    if not pdfjs_usable():
        print("pdf.js left out: it needs node and tools/pdfjs installed (tools/setup.sh)", file=sys.stderr)
        READERS.remove("pdfjs")
    build = os.path.abspath(args.build)
    if not args.no_build:
        subprocess.run(["cmake", "--build", build, "--target", "damaged_save_sweep"], check=True)
    program = os.path.join(build, "tools", "sweep", "damaged_save_sweep")
    label = args.label or re.sub(r"[^A-Za-z0-9]+", "-", "/".join(build.split("/")[-2:])).strip("-")
    os.makedirs(args.work, exist_ok=True)
    work = os.path.join(args.work, label)
    os.makedirs(work, exist_ok=True)
    inputs = gather_inputs(args)
    print(f"{len(inputs)} inputs; reading them", file=sys.stderr)
    facts = []
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(input_facts, program, l, p, args.work, args.timeout, args.reader_timeout)
                   for l, p in inputs]
        for n, f in enumerate(as_completed(futures), 1):
            facts.append(f.result())
            if n % 50 == 0:
                print(f"  read {n} of {len(inputs)}", file=sys.stderr)
    facts.sort(key=lambda f: f["label"])
    opens = [f for f in facts if f["opens"]]
    damaged = [f for f in opens if f["damage"]]
    chosen = opens if args.all else damaged
    print(f"{len(inputs)} inputs, {len(opens)} open, {len(damaged)} of them damaged; "
          f"{len(chosen)} through {len(steps)} steps", file=sys.stderr)
    # The largest first, so that no long run is left to the end.
    tasks = sorted(((f, s) for f in chosen for s in steps), key=lambda t: -t[0]["size"])
    entries = []
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = {pool.submit(sweep_step, program, f, s, work, args.timeout, args.reader_timeout, args.keep,
                               args.split_max_pages): (f, s)
                   for f, s in tasks}
        for n, future in enumerate(as_completed(futures), 1):
            entry = future.result()
            entries.append(entry)
            if worse(entry):
                print(f"[{n}/{len(tasks)}] {entry['file']} {entry['step']}: {brief(entry)}", file=sys.stderr)
    entries.sort(key=lambda e: (e["file"], STEPS.index(e["step"])))
    kinds = {}
    for f in damaged:
        for reason in f["damage"]:
            kinds[reason] = kinds.get(reason, 0) + 1
    sanitizer = sorted({json.dumps(s) for e in entries for s in e["result"].get("sanitizer", [])} |
                       {json.dumps(s) for f in facts for s in f["probe"].get("sanitizer", [])})
    report = {
        "build": build, "inputs": len(inputs), "opens": len(opens), "damaged": len(damaged),
        "damage kinds": kinds,
        "not opened": [{"file": f["label"], "why": f["probe"].get("failure") or f["probe"]["outcome"]}
                       for f in facts if not f["opens"]],
        "damaged files": [{"file": f["label"], "damage": f["damage"], "pages": f["probe"].get("pages"),
                           "unreadable": len(f["probe"].get("unreadable", []))} for f in damaged],
        "entries": entries, "sanitizer": [json.loads(s) for s in sanitizer],
    }
    json.dump(report, open(os.path.join(args.work, f"results-{label}.json"), "w"), indent=1)
    rows = list(csv_rows(entries))
    if rows:
        with open(os.path.join(args.work, f"results-{label}.csv"), "w", newline="") as out:
            writer = csv.DictWriter(out, fieldnames=list(rows[0].keys()))
            writer.writeheader()
            writer.writerows(rows)
    print(f"build {build}")
    print(f"inputs {len(inputs)}, open {len(opens)}, damaged {len(damaged)} "
          f"({', '.join(f'{k} {v}' for k, v in sorted(kinds.items()))})")
    crashed = [f["label"] for f in facts if f["probe"]["outcome"] != "ran"]
    if crashed:
        print(f"opening crashed or timed out: {', '.join(crashed[:20])}")
    for line in summary(entries):
        print(line)
    if sanitizer:
        print(f"sanitizer reports: {len(sanitizer)} different")
        for s in report["sanitizer"]:
            print(f"  {s['what']}")
            for frame in s["frames"][:4]:
                print(f"      {frame}")
    print(f"results: {os.path.join(args.work, f'results-{label}.json')} and .csv")


def brief(entry):
    r, v = entry["result"], entry.get("verdict")
    if r["outcome"] != "ran":
        return r["outcome"] + (": " + r["sanitizer"][0]["what"] if r.get("sanitizer") else "")
    parts = []
    if r.get("sanitizer"):
        parts.append("sanitizer: " + r["sanitizer"][0]["what"][:100])
    if entry["step"] in TOOL_STEPS and v is not None:
        if v["outcome"] == "refused":
            parts.append(f"refused page {v['refused_page']}, read there by {', '.join(read_on_refused(v)) or 'none'}")
        elif v["outcome"] != "ok":
            parts.append(f"{v['outcome']}: {v['error'][:100]}")
        else:
            for reader in READERS:
                if v[reader].get("worse"):
                    parts.append(f"{reader} worse {v[reader]['worse']} {v[reader]['bad'][:4]}")
            if v["lost_page"]:
                parts.append("reported success but lost a page")
            if v["qpdf"]["new_count"]:
                parts.append(f"qpdf new {v['qpdf']['new_count']}")
        return "; ".join(parts)
    for s in r.get("saves", []):
        if not s["ok"]:
            parts.append(f"save failed ({s.get('detail', '')[:80]})")
    if v and v.get("written"):
        for reader in READERS:
            rv = v[reader]
            if rv.get("worse") or rv.get("moved"):
                parts.append(f"{reader} worse {rv.get('worse')} moved {rv.get('moved')}")
        a = v["annotations"]
        if a["lost"] or a["other_page"]:
            parts.append(f"annotations lost {a['lost']} elsewhere {a['other_page']}")
        if a["pdfjs_unseen"] or a["pdfjs_elsewhere"]:
            parts.append(f"annotations pdf.js does not show {a['pdfjs_unseen']} shows elsewhere "
                         f"{a['pdfjs_elsewhere']}")
        if not v["starts_with_input"]:
            parts.append("rewritten")
        if v["qpdf"]["new_count"]:
            parts.append(f"qpdf new {v['qpdf']['new_count']}")
    elif v is not None:
        parts.append("nothing written")
    return "; ".join(parts)


if __name__ == "__main__":
    sys.exit(main())
