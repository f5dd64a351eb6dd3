#pragma once
// PDF to text (with recognition of pages that carry almost no text) and
// text file to A4 PDF.

#include "doctools/ToolEngineError.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace davu {

class PdfDocument;
class PdfPage;
class ToolRun;

// The lines recognised on a page, in the recogniser's order; none when
// recognition failed.
using PageRecognizer = std::function<std::optional<QStringList>(const PdfPage&)>;
// Text recognition of the pagetext layer, run on the calling thread.
PageRecognizer defaultPageRecognizer();

// Pages whose own text has fewer characters than this are recognised.
constexpr int ocrTextThreshold = 24;

ToolStatus writeTextExtract(ToolRun& run, const PdfDocument& document, const QString& baseName,
                            const PageRecognizer& recognize = defaultPageRecognizer());

// The output is named after the text file (notes.txt gives notes.pdf).
ToolStatus typesetTextToPDF(ToolRun& run, const QString& textPath, double fontSize);

} // namespace davu
