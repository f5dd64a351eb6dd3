// Prints what pdf.js reads of a PDF, as JSON: each page's object number,
// its text (its text items joined by spaces), the subtypes of the
// annotations on it and their object numbers (0 for one the page lists
// inline); a page it cannot read is null. The tests read the text and the
// subtypes; tools/damaged-save-sweep.py matches pages across a save by
// their objects. Exits 2 when it cannot open the file; any
// other failure (pdf.js missing or not loading) exits 1, as Node.js does.
//   node page-texts.mjs FILE [PASSWORD]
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

const path = process.argv[2];
const password = process.argv[3] ?? "";
try {
  const data = new Uint8Array(await readFile(path));
  const doc = await getDocument({ data, password, verbosity: 0, isEvalSupported: false, stopAtErrors: false }).promise;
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
  process.stdout.write(JSON.stringify(pages));
  await doc.destroy();
} catch (error) {
  process.stderr.write(String(error) + "\n");
  process.exit(2);
}
