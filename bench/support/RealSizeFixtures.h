#pragma once
// Real-sized documents made in the benchmark itself: pages of text in an
// embedded font with scan-like JPEG pages among them, and a page holding
// many annotations written by MuPDF (indirect objects, /Annots an indirect
// array), as files from other programs come. Both are written by `mutool run`
// from a small script, so they are the other program's own output.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QString>

#include <cmath>
#include <cstdlib>

namespace davu::bench {

inline QString mutoolPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("mutool"));
}

// A page scanned at 150 dpi: grey paper with noise and darker text-like
// bands, as JPEG at quality 75 (about 300 KB at letter size).
inline bool writeScanJpeg(const QString& path, int seed, int width = 1275, int height = 1650)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    QRandomGenerator random(quint32(seed) * 7919u + 1u);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        const bool band = (y / 14) % 3 == 0 && y > 120 && y < height - 120;
        for (int x = 0; x < width; ++x) {
            int v = 236 + int(random.bounded(18)) - 9;
            if (band && x > 100 && x < width - 100 && random.bounded(5) == 0)
                v = 40 + int(random.bounded(60));
            row[x] = uchar(std::clamp(v, 0, 255));
        }
    }
    return image.save(path, "JPEG", 75);
}

// Writes `pages` letter pages of 50 text lines each in an embedded font
// (MuPDF's script resolves the font by name; for one it does not know it
// embeds its own Noto serif, about 20 MB, once for the whole file); every `scanEvery`-th page (0: none) carries a scan-like JPEG image
// under its text, each its own (about 300 KB) unless `scans` (> 0) caps the
// distinct images. Returns false when mutool or the font is missing or the
// script fails.
inline bool makeRealDocument(const QString& dir, const QString& out, int pages, int scanEvery, int scans = 0)
{
    if (scans <= 0)
        scans = scanEvery > 0 ? (pages + scanEvery - 1) / scanEvery : 0;
    const QString mutool = mutoolPath();
    QString font = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (!QFile::exists(font))
        font = QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf");
    if (mutool.isEmpty() || !QFile::exists(font))
        return false;
    for (int i = 0; i < scans && scanEvery > 0; ++i) {
        const QString jpeg = dir + QStringLiteral("/scan%1.jpg").arg(i);
        if (!QFile::exists(jpeg) && !writeScanJpeg(jpeg, i))
            return false;
    }
    const QString script = dir + QStringLiteral("/make-document.js");
    QFile js(script);
    if (!js.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    js.write(R"JS(
var out = scriptArgs[0], pages = parseInt(scriptArgs[1]), scanEvery = parseInt(scriptArgs[2]);
var dir = scriptArgs[3], fontPath = scriptArgs[4], scanCount = parseInt(scriptArgs[5]);
var doc = new PDFDocument();
var font = doc.addSimpleFont(new Font("TextFont", fontPath), "Latin");
var scans = [];
for (var i = 0; scanEvery > 0 && i < scanCount; ++i)
  scans.push(doc.addImage(new Image(dir + "/scan" + i + ".jpg")));
for (var p = 0; p < pages; ++p) {
  var res = { Font: { F1: font } };
  var c = "";
  if (scanEvery > 0 && p % scanEvery == 0) {
    res.XObject = { Im1: scans[(p / scanEvery) % scanCount] };
    c += "q 612 0 0 792 0 0 cm /Im1 Do Q\n";
  }
  c += "BT /F1 10 Tf 50 740 Td 12 TL\n";
  for (var l = 0; l < 50; ++l)
    c += "(Page " + (p + 1) + " line " + (l + 1) + ": the quick brown fox jumps over the lazy dog " + (p * 50 + l) + ") '\n";
  c += "ET\n";
  doc.insertPage(-1, doc.addPage([0, 0, 612, 792], 0, doc.addObject(res), c));
}
doc.save(out, "compress");
)JS");
    js.close();
    QProcess process;
    process.start(mutool, {QStringLiteral("run"), script, out, QString::number(pages), QString::number(scanEvery), dir,
                           font, QString::number(scans)});
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
        && QFile::exists(out);
}

// One page holding `count` annotations of a cycle of kinds, made by MuPDF
// with its own appearances; the annotations are indirect objects and the
// page's /Annots is an indirect array, as MuPDF writes it. 20,000 take a
// few seconds.
inline bool makeForeignAnnotations(const QString& dir, const QString& out, int count)
{
    const QString mutool = mutoolPath();
    if (mutool.isEmpty())
        return false;
    const QString script = dir + QStringLiteral("/make-annotations.js");
    QFile js(script);
    if (!js.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // MuPDF makes the first 140 annotations (every kind at many places)
    // with their appearances on a page of their own; the page's are copies
    // of those objects, each its own object with its own contents,
    // appearance stream and popup, moved to where annotation i goes.
    // Made one by one on one page, MuPDF's appearance update grows with the
    // annotations already there, and compressing thousands of small streams
    // takes it minutes: 20,000 took longer than the maker waits.
    js.write(R"JS(
var out = scriptArgs[0], count = parseInt(scriptArgs[1]);
var doc = new PDFDocument();
doc.insertPage(-1, doc.addPage([0, 0, 612, 792], 0, doc.addObject({}), "BT /Helv 12 Tf 72 720 Td (Annotated) Tj ET"));
doc.insertPage(-1, doc.addPage([0, 0, 612, 792], 0, doc.addObject({}), ""));
var kinds = ["Square", "Circle", "Ink", "Highlight", "FreeText", "Line", "Text"];
var made = Math.min(count, 140);
var page = doc.loadPage(1);
for (var i = 0; i < made; ++i) {
  var x = 20 + (i % 50) * 11, y = 20 + Math.floor(i / 50) % 70 * 10;
  var kind = kinds[i % kinds.length];
  var a = page.createAnnotation(kind);
  if (kind != "Ink" && kind != "Highlight" && kind != "Line")
    a.setRect([x, y, x + 10, y + 8]);
  a.setColor([1, 0, 0]);
  a.setAuthor("Reviewer");
  a.setContents("Comment " + i);
  if (kind == "Ink")
    a.setInkList([[[x + 1, y + 1], [x + 5, y + 7], [x + 9, y + 2]]]);
  if (kind == "Highlight")
    a.setQuadPoints([[x, y + 8, x + 10, y + 8, x, y, x + 10, y]]);
  if (kind == "Line")
    a.setLine([x, y], [x + 10, y + 8]);
  a.update();
}
// The made annotations, without the popups MuPDF gave the notes.
var list = doc.findPage(1).get("Annots"), templates = [];
for (var k = 0; k < list.length; ++k)
  if (list.get(k).get("Subtype").toString() != "/Popup")
    templates.push(list.get(k));
function at(i) { return [20 + (i % 50) * 11, 20 + Math.floor(i / 50) % 70 * 10]; }
// Coordinates moved by (dx, dy): x and y alternate, nested arrays alike.
function moved(v, dx, dy) {
  var out = doc.newArray();
  for (var k = 0; k < v.length; ++k) {
    var e = v.get(k);
    out.push(e.isArray() ? moved(e, dx, dy) : e.valueOf() + (k % 2 == 0 ? dx : dy));
  }
  return out;
}
var target = doc.findPage(0);
var annots = doc.newArray();
for (var i = 0; i < count; ++i) {
  var copy = doc.newDictionary();
  templates[i % made].forEach(function (key, value) { copy.put(key, value); });
  var ap = copy.get("AP").get("N"), apCopy = doc.newDictionary();
  ap.forEach(function (key, value) { apCopy.put(key, value); });
  copy.put("AP", {N: doc.addRawStream(ap.readRawStream(), apCopy)});
  copy.put("Contents", doc.newString("Comment " + i));
  copy.put("P", target);
  // Where the old maker put annotation i; the appearance follows /Rect.
  var from = at(i % made), to = at(i), dx = to[0] - from[0], dy = to[1] - from[1];
  ["Rect", "InkList", "L", "QuadPoints"].forEach(function (key) {
    var v = copy.get(key);
    if (v && v.isArray())
      copy.put(key, moved(v, dx, dy));
  });
  var popup = copy.get("Popup");
  copy.delete("Popup");
  var added = doc.addObject(copy);
  annots.push(added);
  if (popup) { // a note's popup of its own, after it, as MuPDF lists them
    var popupCopy = doc.newDictionary();
    popup.forEach(function (key, value) { popupCopy.put(key, value); });
    popupCopy.put("Parent", added);
    popupCopy.put("P", target);
    popupCopy.put("Rect", moved(popup.get("Rect"), dx, dy));
    added.put("Popup", doc.addObject(popupCopy));
    annots.push(added.get("Popup"));
  }
}
target.put("Annots", doc.addObject(annots));
doc.deletePage(1);
doc.save(out, "garbage");
)JS");
    js.close();
    QProcess process;
    process.start(mutool, {QStringLiteral("run"), script, out, QString::number(count)});
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
        && QFile::exists(out);
}

} // namespace davu::bench
