#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/ExternalTools.h"

namespace davu::test {

// Opens bytes the test expects to be a readable PDF.
inline PdfDocument openPdf(const QByteArray& bytes)
{
    PdfResult<PdfDocument> doc = PdfDocument::openData(bytes);
    EXPECT_TRUE(doc.ok()) << (doc.ok() ? "" : doc.error().message.toStdString());
    return doc.ok() ? doc.value() : PdfDocument();
}

// Writes the document and opens what was written, as a save and reload would.
inline PdfDocument reopenPdf(const PdfDocument& doc)
{
    PdfResult<QByteArray> bytes = doc.writeToData();
    EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.error().message.toStdString());
    return openPdf(bytes.valueOr({}));
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Generation numbers of every "N G obj" in a classic file.
inline QList<int> objectGenerations(const QByteArray& pdf)
{
    QList<int> gens;
    static const QRegularExpression re(QStringLiteral("(?:^|[\\r\\n])\\d+ (\\d+) obj\\b"));
    auto it = re.globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext())
        gens.append(it.next().captured(1).toInt());
    return gens;
}

// How many ink strokes (Ink annotations) the page holds.
inline int inksOn(const PdfPage& page)
{
    int inks = 0;
    for (const PdfAnnotation& a : page.annotations())
        inks += a.type() == QLatin1String("Ink");
    return inks;
}

} // namespace davu::test
