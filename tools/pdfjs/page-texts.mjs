// Prints what pdf.js reads of a PDF, as JSON: each page's object number,
// its text (its text items joined by spaces), the subtypes of the
// annotations on it and their object numbers (0 for one the page lists
// inline); a page it cannot read is null. The tests read the text and the
// subtypes; tools/damaged-save-sweep.py matches pages across a save by
// their objects. Exits 2 when it cannot open the file; any
// other failure (pdf.js missing or not loading) exits 1, as Node.js does.
//   node page-texts.mjs FILE [PASSWORD]
// Without FILE it reads one path a line from its input and answers each
// with one line: the pages, or null for a file it cannot open. A test that
// asks about many files starts pdf.js once.
//   node page-texts.mjs < PATHS
import { readFile } from "node:fs/promises";
import { createInterface } from "node:readline";

// pdf.js's own notes (no canvas in Node) go to stderr: stdout is the JSON.
console.log = console.warn = console.info = (...parts) => process.stderr.write(parts.join(" ") + "\n");
const { getDocument } = await import("pdfjs-dist/legacy/build/pdf.mjs");
// Its worker too, before any file: one that does not load is pdf.js not
// working, not a file it cannot open.
globalThis.pdfjsWorker = await import("pdfjs-dist/legacy/build/pdf.worker.mjs");

// An annotation's id is its object number and "R" ("12R").
const objectOf = (id) => {
  const found = /^(\d+)R$/.exec(id ?? "");
  return found ? Number(found[1]) : 0;
};

// The file's pages, or null where pdf.js cannot open it.
const pagesOf = async (path, password = "") => {
  let doc;
  try {
    const data = new Uint8Array(await readFile(path));
    doc = await getDocument({ data, password, verbosity: 0, isEvalSupported: false, stopAtErrors: false }).promise;
  } catch (error) {
    process.stderr.write(String(error) + "\n");
    return null;
  }
  const pages = [];
  for (let n = 1; n <= doc.numPages; ++n) {
    try {
      const page = await doc.getPage(n);
      const text = await page.getTextContent();
      const annotations = await page.getAnnotations();
      pages.push({
        object: page.ref ? page.ref.num : 0,
        text: text.items.map((item) => item.str ?? "").join(" "),
        annotations: annotations.map((a) => a.subtype),
        annotationObjects: annotations.map((a) => objectOf(a.id)),
      });
      page.cleanup();
    } catch {
      pages.push(null);
    }
  }
  await doc.destroy();
  return pages;
};

const path = process.argv[2];
if (path !== undefined) {
  const pages = await pagesOf(path, process.argv[3] ?? "");
  if (pages === null)
    process.exit(2);
  process.stdout.write(JSON.stringify(pages));
} else {
  for await (const line of createInterface({ input: process.stdin, crlfDelay: Infinity })) {
    if (line === "")
      continue;
    process.stdout.write(JSON.stringify(await pagesOf(line)) + "\n");
  }
}
