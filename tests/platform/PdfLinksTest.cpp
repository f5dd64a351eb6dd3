#include <gtest/gtest.h>

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfLink.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfSelection.h"
#include "support/LinkedPdf.h"
#include "support/PdfFixtureBuilder.h"

using namespace davu;
using namespace davu::test;

namespace {
PdfDocument linkedDocument()
{
    PdfResult<PdfDocument> doc = PdfDocument::openData(linkedPdf());
    EXPECT_TRUE(doc.ok());
    return doc.valueOr(PdfDocument());
}
} // namespace

TEST(PdfLinks, ResolvesPagesNamedDestinationsAndAddresses)
{
    const QList<PdfLink> links = linkedDocument().page(0).links();
    struct Expected {
        int y;
        int targetPage;
        std::optional<QPointF> point;
        QString uri;
    };
    const Expected expected[] = {
        {680, 3, QPointF(72, 400), {}},
        {660, 1, QPointF(0, 500), {}},
        {640, 2, std::nullopt, {}},
        {620, -1, std::nullopt, QStringLiteral("http://example.com/")},
        {600, -1, std::nullopt, QStringLiteral("file:///etc/passwd")},
    };
    // The link to a page the document lacks leads nowhere and is left out.
    ASSERT_EQ(links.size(), qsizetype(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const PdfLink& link = links[qsizetype(i)];
        const Expected& e = expected[i];
        EXPECT_EQ(link.bounds, QRectF(70, e.y - 4, 180, 16)) << e.y;
        EXPECT_EQ(link.targetPage, e.targetPage) << e.y;
        EXPECT_EQ(link.isInternal(), e.targetPage >= 0) << e.y;
        ASSERT_EQ(link.targetPoint.has_value(), e.point.has_value()) << e.y;
        if (e.point) {
            EXPECT_NEAR(link.targetPoint->x(), e.point->x(), 0.01) << e.y;
            EXPECT_NEAR(link.targetPoint->y(), e.point->y(), 0.01) << e.y;
        }
        EXPECT_EQ(link.uri, e.uri) << e.y;
    }
    EXPECT_TRUE(linkedDocument().page(1).links().isEmpty());
}

TEST(PdfLinks, WordAndLineSelectionsAroundACharacter)
{
    FixturePage page;
    page.lines = {QStringLiteral("Hello, brave world"), QStringLiteral("Second line")};
    PdfDocument doc = PdfDocument::openData(PdfFixtureBuilder().addPage(page).build()).valueOr(PdfDocument());
    const PdfPage p = doc.page(0);
    ASSERT_EQ(p.string(), QStringLiteral("Hello, brave world\nSecond line"));
    struct Case {
        int index;
        QString word;
        QString line;
    };
    for (const Case& c : {Case{8, "brave", "Hello, brave world"}, Case{0, "Hello", "Hello, brave world"},
                          Case{5, ",", "Hello, brave world"}, Case{6, "", "Hello, brave world"},
                          Case{27, "line", "Second line"}, Case{25, "", "Second line"}, Case{18, "", ""}}) {
        EXPECT_EQ(p.wordSelection(c.index).string(), c.word) << c.index;
        EXPECT_EQ(p.lineSelection(c.index).string(), c.line) << c.index;
    }
}
