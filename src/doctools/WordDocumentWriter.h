#pragma once
// PDF to Word: the text of every page as a minimal WordprocessingML package,
// one paragraph per line and a page break between the PDF's pages.

#include "doctools/ToolEngineError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace davu {

class PdfDocument;
class ToolRun;

ToolStatus writeWordDocument(ToolRun& run, const PdfDocument& document, const QString& baseName);

// The package's parts, exposed for tests and for callers with their own text.
QByteArray wordContentTypesPart();
QByteArray wordRelationshipsPart();
// Pages of lines: a page break paragraph between pages, one text paragraph per line.
QByteArray wordDocumentPart(const QList<QStringList>& pages);

// A page's text cut at every line separator (each ends a line).
QStringList splitTextLines(const QString& text);
// &, < and > escaped, and the characters XML cannot hold dropped.
QString escapeWordText(const QString& line);

} // namespace davu
