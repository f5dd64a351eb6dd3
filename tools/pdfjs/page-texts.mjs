// Prints what pdf.js reads of a PDF, as JSON: each page's object number,
// its text (its text items joined by spaces), the subtypes of the
// annotations on it and their object numbers (0 for one the page lists
// inline); a page it cannot read is null. The tests read the text and the
// subtypes; tools/damaged-save-sweep.py matches pages across a save by
// their objects. Exits 2 when it cannot open the file; any
// other failure (pdf.js missing or not loading) exits 1, as Node.js does.
// Given several files, prints a list of what it reads of each instead
// (null for a file it cannot open), and exits 0.
// --password=PW opens protected files with PW.
//   node page-texts.mjs [--password=PW] FILE...
import { readFile } from "node:fs/promises";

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

// The pages of the file at `path`; null where pdf.js cannot open it.
async function pagesOf(path, password) {
  let doc;
  try {
    const data = new Uint8Array(await readFile(path));
    doc = await getDocument({ data, password, verbosity: 0, isEvalSupported: false, stopAtErrors: false }).promise;
  } catch (error) {
    process.stderr.write(`${path}: ${error}\n`);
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
}

// Several files in one run, as pdf.js takes a while to start: a list with
// each file's pages (null for one it cannot open).
const args = process.argv.slice(2);
const passwordArg = args.find((a) => a.startsWith("--password="));
const password = passwordArg ? passwordArg.slice("--password=".length) : "";
const paths = args.filter((a) => a !== passwordArg);
if (paths.length === 1) {
  const pages = await pagesOf(paths[0], password);
  if (pages === null) process.exit(2);
  process.stdout.write(JSON.stringify(pages));
} else {
  const each = [];
  for (const path of paths) each.push(await pagesOf(path, password));
  process.stdout.write(JSON.stringify(each));
}
