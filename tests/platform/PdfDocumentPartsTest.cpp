#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfDocumentParts.h"
#include "platform/pdf/PdfPage.h"
#include "support/ExternalTools.h"
#include "support/RawObjectsPdf.h"

using namespace davu;
using namespace davu::test;

namespace {

// One 200 × 100 page and an outline of two entries on it: /XYZ 10 20 and
// /FitR 10 20 50 80.
QByteArray outlinedPage()
{
    return rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>",
        "<< /Type /Outlines /First 5 0 R /Last 6 0 R /Count 2 >>",
        "<< /Title (Point) /Parent 4 0 R /Next 6 0 R /Dest [3 0 R /XYZ 10 20 0] >>",
        "<< /Title (Box) /Parent 4 0 R /Prev 5 0 R /Dest [3 0 R /FitR 10 20 50 80] >>",
    });
}

QList<double> numbers(const QJsonArray& dest)
{
    QList<double> out;
    for (qsizetype i = 2; i < dest.size(); ++i)
        out.append(dest[i].toDouble());
    return out;
}

} // namespace

// A destination on a page drawn onto another leads to the same place on the
// drawing: a point is mapped, a box becomes the box around its mapped corners.
TEST(PdfDocumentParts, DestinationsFollowTheirPageOntoItsDrawing)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    struct Case {
        const char* name;
        QTransform toTarget;
        QList<double> point; // XYZ left top (and zoom)
        QList<double> box;   // FitR left bottom right top
    };
    const Case cases[] = {
        {"scaled and moved", QTransform(2, 0, 0, 2, 5, 7), {25, 47, 0}, {25, 47, 105, 167}},
        // x' = 200 - 2y, y' = 2x: the corners land on 40 … 160 across, 20 … 100 up.
        {"a quarter turn", QTransform(0, 2, -2, 0, 200, 0), {160, 20, 0}, {40, 20, 160, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfResult<PdfDocument> source = PdfDocument::openData(outlinedPage());
        ASSERT_TRUE(source.ok());
        PdfDocument target = PdfDocument::create();
        ASSERT_TRUE(target.insertBlankPage(QRectF(0, 0, 400, 400), 0).ok());
        const QList<PdfDocumentParts::DrawnPage> drawn{{source.value().page(0), target.page(0), c.toTarget}};
        ASSERT_TRUE(PdfDocumentParts::carry(source.value(), target, drawn).ok());

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("drawn.pdf"));
        ASSERT_TRUE(target.writeToFile(path).ok());
        const ToolRun json = runTool(QStringLiteral("qpdf"), {QStringLiteral("--json"), path},
                                     {ToolChannels::Separate});
        ASSERT_EQ(json.exitCode, 0) << json.err.constData();
        const QJsonArray outlines =
            QJsonDocument::fromJson(json.out).object().value(QStringLiteral("outlines")).toArray();
        ASSERT_EQ(outlines.size(), 2);
        const QJsonArray point = outlines[0].toObject().value(QStringLiteral("dest")).toArray();
        const QJsonArray box = outlines[1].toObject().value(QStringLiteral("dest")).toArray();
        EXPECT_EQ(point[1].toString(), QStringLiteral("/XYZ"));
        EXPECT_EQ(box[1].toString(), QStringLiteral("/FitR"));
        EXPECT_EQ(numbers(point), c.point);
        EXPECT_EQ(numbers(box), c.box);
    }
}
