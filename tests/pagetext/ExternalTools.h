/*
 * Lets tests judge PDF bytes from outside the text engine, with the qpdf and mutool command-line
 * tools or by rendering a page, and builds simple text documents for them. The tools read a file
 * in a temporary folder that is removed when the helper returns.
 */
#pragma once

#include "pagetext/PDFTextEditEngine.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/ExternalTools.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextDocument>
#include <memory>

namespace davu::test {

// Writes the bytes to a file in `dir` and returns its path.
inline QString saveTo(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // A failed open is not reported here; the path is returned all the same.
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

// qpdf --check exit code: 0 clean, 3 warnings only.
inline bool qpdfChecks(const QByteArray& pdf)
{
    QTemporaryDir dir;
    const ToolRun run = runTool("qpdf", {"--check", saveTo(dir, "c.pdf", pdf)});
    // Only 0 passes, so a file with mere warnings fails too.
    return run.exitCode == 0;
}

// The text mutool extracts from one page (1-based).
inline QString mutoolText(const QByteArray& pdf, int pageNumber)
{
    QTemporaryDir dir;
    // Separate channels keep the tool's messages out of the extracted text.
    const ToolRun run = runTool("mutool",
                                {"draw", "-F", "txt", "-o", "-", saveTo(dir, "t.pdf", pdf), QString::number(pageNumber)},
                                {.channels = ToolChannels::Separate});
    return QString::fromUtf8(run.out);
}

inline QImage renderPage(const QByteArray& pdf, int index)
{
    auto doc = PdfDocument::openData(pdf);
    // The index counts from 0, unlike mutoolText's page number.
    if (!doc.ok() || index >= doc.value().pageCount())
        return {};
    auto image = doc.value().page(index).render(QRectF(), 1.0);
    return image.ok() ? image.value() : QImage();
}

inline std::shared_ptr<const QTextDocument> patchText(const QString& text)
{
    auto doc = std::make_shared<QTextDocument>();
    doc->setPlainText(text);
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSizeF(14);
    doc->setDefaultFont(font);
    return doc;
}

} // namespace davu::test
