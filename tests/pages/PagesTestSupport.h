#pragma once
// Small helpers shared by the page navigator and page manager tests.
#include "model/AnyAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "support/PdfFixtureBuilder.h"

#include <QProcess>
#include <QStringList>

namespace davu::test {

inline AnyAnnotation shapeOn(qint64 page, QRectF bounds = {100, 100, 80, 40})
{
    ShapeAnnotation shape;
    shape.id = QUuid::createUuid();
    shape.pageIndex = page;
    shape.bounds = bounds;
    shape.color = QStringLiteral("#FF0000");
    shape.lineWidth = 2;
    shape.shapeType = ShapeType::rectangle;
    shape.startPoint = bounds.topLeft();
    shape.endPoint = bounds.bottomRight();
    shape.createdAt = shape.modifiedAt = QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);
    return shape;
}

// A document whose page i reads "Page i+1" (plus extra lines when given).
inline PdfDocument numberedDocument(int pages, QSizeF size = {612, 792})
{
    PdfFixtureBuilder builder;
    for (int i = 0; i < pages; ++i) {
        FixturePage page;
        page.size = size;
        page.lines = {QStringLiteral("Page %1").arg(i + 1)};
        builder.addPage(page);
    }
    return PdfDocument::openData(builder.build()).value();
}

// Runs a command-line tool; its standard output, or nothing when it failed.
inline std::optional<QString> runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace davu::test
