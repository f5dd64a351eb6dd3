// Annotations written back from an earlier file of ours may carry our private
// opacity alone: the save gives them the standard /CA for its write only.
#include "InterchangeTestSupport.h"
#include "MediaFixtures.h"

#include "interchange/NativePDFAnnotationConverter_Media.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;
namespace NPC = davu::NativePDFAnnotationConverter;

namespace {

QByteArray highlight(const QByteArray& extra)
{
    return "<< /Type /Annot /Subtype /Highlight /Rect [10 10 50 20] /QuadPoints [10 20 50 20 10 10 50 10] "
           "/C [1 1 0] " + extra + " >>";
}

// One page listing the annotations, as objects 5, 6, ...
QByteArray markupFile(const QList<QByteArray>& annotations)
{
    ByteLayout l;
    l.object(1, "<< /Type /Catalog /Pages 2 0 R >>").object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    QByteArray refs;
    std::vector<int> nums = {1, 2, 3};
    for (int i = 0; i < annotations.size(); ++i) {
        refs += QByteArray::number(5 + i) + " 0 R ";
        nums.push_back(5 + i);
    }
    l.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [" + refs + "] >>");
    for (int i = 0; i < annotations.size(); ++i)
        l.object(5 + i, annotations[i]);
    l.section(nums, "<< /Size " + QByteArray::number(5 + annotations.size()) + " /Root 1 0 R >>");
    return l.bytes;
}

} // namespace

TEST(MarkupOpacity, OpenOpacitiesGainCAInTheWrittenFileOnly)
{
    PdfDocument doc = openPdf(markupFile({highlight("/VexaCA (0.350)"), highlight("/VexaCA (0.3456)"), highlight("")}));
    const QList<PdfAnnotation> onPage = doc.page(0).annotations();
    ASSERT_EQ(onPage.size(), 3);
    const NPC::MediaListing listing = NPC::listMedia(doc, onPage);
    EXPECT_EQ(listing.givenOpacity.size(), 2);
    EXPECT_FALSE(listing.previousNames);
    const PdfDocument written = reopenPdf(doc);
    NPC::unlistMedia(doc, listing);

    const QList<PdfAnnotation> back = written.page(0).annotations();
    ASSERT_EQ(back.size(), 3);
    // Rounded to three decimals; read back at the engine's single precision.
    EXPECT_NEAR(back[0].value("/CA").toDouble(), 0.35, 1e-6);
    EXPECT_NEAR(back[1].value("/CA").toDouble(), 0.346, 1e-6);
    EXPECT_FALSE(back[2].value("/CA").isValid());
    // The open document is as it was.
    for (const PdfAnnotation& a : doc.page(0).annotations())
        EXPECT_FALSE(a.value("/CA").isValid());
}

TEST(MarkupOpacity, ValuesThatAreNotAnOpenOpacityAreLeftAlone)
{
    const QList<QByteArray> extras = {
        "/VexaCA (1.000)", "/VexaCA (0.000)", "/VexaCA ( 0.5)", "/VexaCA (0.5 )", "/VexaCA (abc)", "/VexaCA ()",
        "/VexaCA /N0.5", "/VexaCA (0.500) /CA 0.5", "/CA 1 /VexaCA (0.500)", "/VexaCA (nan)", "/VexaCA (-0.5)"};
    QList<QByteArray> annotations;
    for (const QByteArray& extra : extras)
        annotations.append(highlight(extra));
    PdfDocument doc = openPdf(markupFile(annotations));
    const QList<PdfAnnotation> onPage = doc.page(0).annotations();
    ASSERT_EQ(onPage.size(), extras.size());
    const NPC::MediaListing listing = NPC::listMedia(doc, onPage);
    EXPECT_TRUE(listing.givenOpacity.isEmpty());
    // Those that had a /CA keep it as it was.
    EXPECT_DOUBLE_EQ(onPage[7].value("/CA").toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(onPage[8].value("/CA").toDouble(), 1);
}
