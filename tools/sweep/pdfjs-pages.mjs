// What pdf.js reads of a PDF, for tools/damaged-save-sweep.py: as JSON, each
// page's object number, its text (the text items joined by spaces) and the
// object numbers of the annotations on it; a page pdf.js cannot read is
// null. The sweep matches pages across a save by their objects, which
// tools/pdfjs/page-texts.mjs (the tests' reader) does not give.
// Exits 2 when pdf.js cannot open the file; 1 when pdf.js does not load.
//   node pdfjs-pages.mjs FILE [PDFJS_FOLDER]
// PDFJS_FOLDER holds node_modules/pdfjs-dist (default: ../pdfjs, where the
// set-up installs it).
import { readFile } from "node:fs/promises";
import { pathToFileURL } from "node:url";
import path from "node:path";

console.log = console.warn = console.info = (...parts) => process.stderr.write(parts.join(" ") + "\n");
const folder = process.argv[3] ?? path.join(path.dirname(new URL(import.meta.url).pathname), "..", "pdfjs");
const build = (name) => pathToFileURL(path.join(folder, "node_modules", "pdfjs-dist", "legacy", "build", name)).href;
const { getDocument } = await import(build("pdf.mjs"));
globalThis.pdfjsWorker = await import(build("pdf.worker.mjs"));

// An annotation's id is its object number and "R" ("12R"); one made up
// where the page lists a dictionary inline has none to give.
const objectOf = (id) => {
  const found = /^(\d+)R$/.exec(id ?? "");
  return found ? Number(found[1]) : 0;
};

try {
  const data = new Uint8Array(await readFile(process.argv[2]));
  const doc = await getDocument({ data, verbosity: 0, isEvalSupported: false, stopAtErrors: false }).promise;
  const pages = [];
  for (let n = 1; n <= doc.numPages; ++n) {
    try {
      const page = await doc.getPage(n);
      const text = await page.getTextContent();
      const annotations = await page.getAnnotations();
      pages.push({
        object: page.ref ? page.ref.num : 0,
        text: text.items.map((item) => item.str ?? "").join(" "),
        annotations: annotations.map((a) => objectOf(a.id)),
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
