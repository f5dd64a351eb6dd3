#include <gtest/gtest.h>

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "PdfTestTools.h"
#include "support/PdfFixtureBuilder.h"

using namespace davu;
using namespace davu::test;

namespace {

} // namespace

TEST(PdfInfo, AttributesRoundTrip)
{
    PdfDocument doc = openPdf(PdfFixtureBuilder().addPages(1).setInfo(QStringLiteral("Old title"), QStringLiteral("Ann")).build());
    EXPECT_EQ(doc.version(), QStringLiteral("1.7"));
    EXPECT_EQ(doc.attributes().value(QStringLiteral("Title")), QStringLiteral("Old title"));
    EXPECT_EQ(doc.attributes().value(QStringLiteral("Author")), QStringLiteral("Ann"));

    const QDateTime when(QDate(2026, 12, 13), QTime(8, 30, 15), Qt::UTC);
    ASSERT_TRUE(doc.setAttributes({{QStringLiteral("Title"), QString::fromUtf8("Tiêu đề")},
                                   {QStringLiteral("Author"), QString()},
                                   {QStringLiteral("Keywords"), QStringList{QStringLiteral("a"), QStringLiteral("b c")}},
                                   {QStringLiteral("ModDate"), when}})
                    .ok());
    QVariantMap back = reopenPdf(doc).attributes();
    EXPECT_EQ(back.value(QStringLiteral("Title")), QString::fromUtf8("Tiêu đề"));
    EXPECT_TRUE(back.contains(QStringLiteral("Author"))); // stored empty
    EXPECT_EQ(back.value(QStringLiteral("Author")), QString());
    EXPECT_EQ(back.value(QStringLiteral("Keywords")), QStringLiteral("a, b c"));
    EXPECT_EQ(back.value(QStringLiteral("ModDate")).toDateTime(), when);

    ASSERT_TRUE(doc.setAttributes({}).ok());
    EXPECT_TRUE(reopenPdf(doc).attributes().isEmpty());
}

TEST(PdfInfo, OutlineRoundTripAndLoops)
{
    PdfDocument doc = openPdf(PdfFixtureBuilder().addPages(3).build());
    EXPECT_FALSE(doc.outline().has_value());
    PdfOutlineItem chapter{QStringLiteral("Chapter 1"), PdfDestination{0, QPointF(0, 792)}, true, {}};
    chapter.children = {PdfOutlineItem{QString::fromUtf8("Mục 1.1"), PdfDestination{1, QPointF(0, 500)}, false, {}},
                        PdfOutlineItem{QStringLiteral("No target"), std::nullopt, false, {}}};
    PdfOutlineItem appendix{QStringLiteral("Appendix"), PdfDestination{2, QPointF(0, 792)}, false, {}};
    const QList<PdfOutlineItem> items{chapter, appendix};
    ASSERT_TRUE(doc.setOutline(items).ok());
    PdfDocument back = reopenPdf(doc);
    ASSERT_TRUE(back.outline().has_value());
    EXPECT_EQ(*back.outline(), items);
    const QByteArray bytes = doc.writeToData().valueOr({});
    EXPECT_FALSE(bytes.contains("/Dest"));

    ASSERT_TRUE(doc.setOutline(std::nullopt).ok());
    EXPECT_FALSE(reopenPdf(doc).outline().has_value());

    // An outline whose entries point back at each other is read once through.
    const QByteArray looped = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >> endobj\n"
                              "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                              "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >> endobj\n"
                              "4 0 obj << /First 5 0 R >> endobj\n"
                              "5 0 obj << /Title (A) /Next 6 0 R /First 5 0 R /Dest [3 0 R /XYZ 0 100 0] >> endobj\n"
                              "6 0 obj << /Title (B) /Next 5 0 R >> endobj\n"
                              "trailer << /Root 1 0 R >>\n%%EOF\n";
    PdfDocument loop = openPdf(looped);
    ASSERT_TRUE(loop.outline().has_value());
    ASSERT_EQ(loop.outline()->size(), 2);
    EXPECT_EQ(loop.outline()->at(0).destination, (PdfDestination{0, QPointF(0, 100)}));
}
