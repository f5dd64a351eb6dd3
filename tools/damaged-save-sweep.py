#!/usr/bin/env python3
"""Damaged files through the editor's Save: the pages a save writes empty
where another program still reads their content.

    tools/damaged-save-sweep.py [--build DIR] [--corpus DIR] [--also DIR] [--work DIR] [--jobs N]

Without --corpus it makes one in the work folder (never in the repository):
bit-flipped and truncated copies of the PDFs under /usr/share/doc (the R
manuals of r-doc-pdf among them, when installed), always the same ones
(a fixed seed), the damaged fixtures of tests/platform/damaged and the
PDFs of each --also folder. Each
file is opened and saved as the editor saves it (tools/sweep, built here),
and every saved page is compared with the same page of the input as Poppler
(pdftotext) reads it and as qpdf's rewrite of the input holds it: a page is
emptied where the saved page holds no text while either of them reads text
there that no saved page holds (pdftotext leaves out a page it cannot read
and qpdf may order pages otherwise, so pages are matched by text). Prints one line per file with such pages, then the totals.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCES = ["/usr/share/doc"]
SKIP = {"refman.pdf", "fullrefman.pdf"}  # thousands of pages: one copy each, below
FLIPS = [1, 2, 4, 8, 16, 32]
CUTS = [0.5, 0.8, 0.97]


def run(args, timeout=900):
    try:
        return subprocess.run(args, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None


def make_corpus(folder, also):
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(81)
    found = []
    for top in SOURCES:
        for base, _, names in os.walk(top, followlinks=True):
            found += [os.path.join(base, n) for n in names if n.endswith(".pdf")]
    seen = set()
    for path in sorted(found):
        real = os.path.realpath(path)
        name = os.path.basename(real)
        if real in seen:
            continue
        seen.add(real)
        data = open(real, "rb").read()
        stem = name[:-4]
        flips = [8] if name in SKIP else FLIPS
        for count in flips:
            damaged = bytearray(data)
            for _ in range(count):
                at = rng.randrange(len(damaged))
                damaged[at] ^= 1 << rng.randrange(8)
            open(os.path.join(folder, f"{stem}-flip{count}.pdf"), "wb").write(damaged)
        for cut in ([] if name in SKIP else CUTS):
            open(os.path.join(folder, f"{stem}-cut{int(cut * 100)}.pdf"), "wb").write(data[: int(len(data) * cut)])
    for fixtures in [os.path.join(ROOT, "tests", "platform", "damaged")] + also:
        for name in sorted(os.listdir(fixtures)):
            if name.endswith(".pdf"):
                shutil.copy(os.path.join(fixtures, name), os.path.join(folder, "fixture-" + name))
    return folder


def page_texts(path):
    """Each page's text as Poppler reads it (pages end with a form feed)."""
    done = run(["pdftotext", "-q", "-layout", path, "-"], timeout=1800)
    if done is None or done.returncode != 0:
        return []
    pages = done.stdout.decode("utf-8", "replace").split("\f")
    return [p.strip() for p in pages[:-1]] if len(pages) > 1 else []


def flat(text):
    return " ".join(text.split())


def sweep_one(program, path, work):
    stem = os.path.basename(path)[:-4]
    saved = os.path.join(work, stem + ".saved.pdf")
    rewritten = os.path.join(work, stem + ".qpdf.pdf")
    for old in (saved, rewritten):
        if os.path.exists(old):
            os.remove(old)
    done = run([program, path, saved])
    line = done.stdout.decode("utf-8", "replace").strip() if done else "timed out"
    fields = line.split()
    shown = int(fields[1]) if len(fields) > 1 and fields[0] == "pages" else 0
    ok = len(fields) > 5 and fields[5] == "1" and os.path.exists(saved)
    result = {"file": os.path.basename(path), "shown": shown, "saved": ok, "note": line, "emptied": []}
    if not ok:
        return result
    out = page_texts(saved)
    poppler = page_texts(path)
    result["unchecked"] = not out and shown > 0
    qpdf = run(["qpdf", "--warning-exit-0", path, rewritten])
    rewrite = page_texts(rewritten) if qpdf is not None and qpdf.returncode == 0 else []
    # Places differ: qpdf's rewrite may order pages otherwise, and pdftotext
    # leaves out a page it cannot read, so the pages after it move up. Text
    # counts as lost only where no saved page holds it.
    saved_texts = {flat(t) for t in out if t}

    def lost(texts, i):
        return i < len(texts) and texts[i] and flat(texts[i]) not in saved_texts

    for i, text in enumerate(out):
        if not text and (lost(poppler, i) or lost(rewrite, i)):
            result["emptied"].append(i + 1)
    result["pages"] = len(out)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--corpus")
    parser.add_argument("--work", default="/tmp/davu-damaged-save-sweep")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--also", action="append", default=[], help="a folder of more damaged PDFs to take")
    args = parser.parse_args()
    subprocess.run(["cmake", "--build", args.build, "--target", "damaged_save_sweep", "-j2"], check=True)
    program = os.path.join(args.build, "tools", "sweep", "damaged_save_sweep")
    os.makedirs(args.work, exist_ok=True)
    corpus = args.corpus or make_corpus(os.path.join(args.work, "corpus"), args.also)
    outputs = os.path.join(args.work, "out")
    os.makedirs(outputs, exist_ok=True)
    files = sorted(os.path.join(corpus, n) for n in os.listdir(corpus) if n.endswith(".pdf"))
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(lambda f: sweep_one(program, f, outputs), files))
    pages = emptied = affected = saved = 0
    for r in results:
        pages += r["shown"]
        saved += r["saved"]
        if r["emptied"]:
            affected += 1
            emptied += len(r["emptied"])
            print(f"{r['file']}: {len(r['emptied'])} page(s) emptied: {r['emptied'][:20]}")
    for r in results:
        if r.get("unchecked"):
            print(f"{r['file']}: saved, but Poppler read none of its pages in time")
        if not r["saved"]:
            print(f"{r['file']}: not saved: {' '.join(r['note'].split()[6:])[:100] or r['note'][:100]}")
    print(f"files {len(results)}, saved {saved}, pages shown {pages}, "
          f"pages emptied where Poppler or qpdf read text {emptied} (in {affected} files)")


if __name__ == "__main__":
    sys.exit(main())
