#pragma once
// Compress a PDF under a preset, and pack PDFs into one stored ZIP archive.

#include "doctools/ToolEngineError.h"

#include <QStringList>

namespace davu {

class PdfDocument;
class ToolRun;

// Preset 0 (72 dpi, JPEG 0.5), 1 (110 dpi, 0.65) or 2 (150 dpi, 0.8). Stages
// nothing, and still succeeds, when the result is not at most 99 % of the
// source file's size.
ToolStatus compressPDFFile(ToolRun& run, const PdfDocument& document, const QString& sourcePath,
                           const QString& baseName, int preset);
// Whether a compressed result of `resultSize` bytes is worth keeping.
bool compressionGainAccepted(qint64 sourceSize, qint64 resultSize);

// One archive named after the first file (" +N" for N further files); one
// entry per file, in order, holding its bytes. Entry names are unique:
// a repeated name becomes "name (2).pdf" so extracting loses nothing.
ToolStatus zipPDFFiles(ToolRun& run, const QStringList& paths);
QString zipArchiveBaseName(const QStringList& paths);
QStringList zipEntryNames(const QStringList& paths);

} // namespace davu
