#include <gtest/gtest.h>

#include <algorithm>

#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfLink.h"
#include "platform/pdf/PdfOutlineItem.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfSelection.h"
#include "support/LinkedPdf.h"
#include "support/PdfFixtureBuilder.h"
#include "support/RawObjectsPdf.h"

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

// Read before and after the document's page positions are read, which puts
// MuPDF's page map in place: its lookups hand out references of their own
// (left over, they are leaks a sanitizer build reports).
TEST(PdfLinks, ResolvesPagesNamedDestinationsAndAddresses)
{
    for (const bool pageMap : {false, true}) {
        SCOPED_TRACE(pageMap ? "with the page map" : "without the page map");
        const PdfDocument linkedDoc = linkedDocument();
        if (pageMap)
            ASSERT_EQ(linkedDoc.pageFrames().size(), linkedDoc.pageCount());
        const QList<PdfLink> links = linkedDoc.page(0).links();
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
        EXPECT_TRUE(linkedDoc.page(1).links().isEmpty());
    }
}

// A document names places in its catalog's /Dests dictionary, in its
// /Names /Dests tree, or in both, and a link or outline entry may give the
// key as a name or as a string whichever of the two holds it: every
// reader of destinations finds it.
TEST(PdfLinks, NamedDestinationsAreFoundInTheDictionaryAndInTheTree)
{
    struct Case {
        const char* key; // as the link and the outline entry give it
        std::optional<PdfDestination> target;
    };
    const Case cases[] = {
        {"/inDests", PdfDestination{1, QPointF(10, 200)}},
        {"(inDests)", PdfDestination{1, QPointF(10, 200)}},
        {"/inTree", PdfDestination{2, QPointF(30, 250)}},
        {"(inTree)", PdfDestination{2, QPointF(30, 250)}},
        {"/wrapped", PdfDestination{2, QPointF(40, 60)}}, // a dictionary holding it in /D
        {"(nowhere)", std::nullopt},
    };
    // Page 1 holds a link per case, 30 points apart from y 0 up; outline
    // entry k goes to case k.
    const int count = int(std::size(cases));
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R /Outlines 6 0 R"
        " /Dests << /inDests [4 0 R /XYZ 10 200 0] /wrapped << /D [5 0 R /XYZ 40 60 0] >> >>"
        " /Names << /Dests << /Kids [7 0 R] >> >> >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 300 300] >>",
        "", // page 1, its links listed below
        "<< /Type /Page /Parent 2 0 R >>",
        "<< /Type /Page /Parent 2 0 R >>",
        "<< /Type /Outlines /First 8 0 R /Last " + QByteArray::number(7 + count) + " 0 R /Count "
            + QByteArray::number(count) + " >>",
        "<< /Limits [(inTree) (inTree)] /Names [(inTree) [5 0 R /XYZ 30 250 0]] >>",
    };
    QByteArray annots;
    for (int k = 0; k < count; ++k) {
        const int item = 8 + k;
        objects << "<< /Title (Case " + QByteArray::number(k) + ") /Parent 6 0 R"
                       + (k > 0 ? " /Prev " + QByteArray::number(item - 1) + " 0 R" : QByteArray())
                       + (k + 1 < count ? " /Next " + QByteArray::number(item + 1) + " 0 R" : QByteArray())
                       + " /A << /S /GoTo /D " + cases[k].key + " >> >>";
    }
    for (int k = 0; k < count; ++k) {
        objects << "<< /Type /Annot /Subtype /Link /Rect [0 " + QByteArray::number(30 * k) + " 20 "
                       + QByteArray::number(30 * k + 20) + "] /Dest " + cases[k].key + " >>";
        annots += QByteArray::number(8 + count + k) + " 0 R ";
    }
    objects[2] = "<< /Type /Page /Parent 2 0 R /Annots [" + annots + "] >>";
    const PdfDocument document = PdfDocument::openData(rawObjectsPdf(objects)).valueOr(PdfDocument());
    ASSERT_EQ(document.pageCount(), 3);

    const QList<PdfLink> links = document.page(0).links();
    const std::optional<QList<PdfOutlineItem>> outline = document.outline();
    ASSERT_TRUE(outline.has_value());
    ASSERT_EQ(outline->size(), count);
    const QList<PdfAnnotation> annotations = document.page(0).annotations();
    ASSERT_EQ(annotations.size(), count);
    for (int k = 0; k < count; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.key);
        EXPECT_EQ(outline->at(k).destination, c.target);
        EXPECT_EQ(annotations[k].destination(), c.target);
        // A link whose target cannot be found is no link.
        const auto link = std::find_if(links.begin(), links.end(), [&](const PdfLink& l) { return l.bounds.y() == 30 * k; });
        ASSERT_EQ(link != links.end(), c.target.has_value());
        if (!c.target)
            continue;
        EXPECT_EQ(link->targetPage, c.target->pageIndex);
        ASSERT_TRUE(link->targetPoint.has_value());
        EXPECT_NEAR(link->targetPoint->x(), c.target->point.x(), 0.01);
        EXPECT_NEAR(link->targetPoint->y(), c.target->point.y(), 0.01);
    }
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
