// What a page shows without an appearance of its own is read for the
// editor's drawing; what draws from its appearance, hidden annotations,
// links and popups are not, so that nothing is drawn twice or shown that
// a reader hides.
#include "ImportFixtures.h"

#include "interchange/AppearanceLessAnnotations.h"

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

TEST(AppearanceLessAnnotations, ReadsWhatThePageShowsWithoutAnAppearance)
{
    const QByteArray quads = "/QuadPoints [100 620 300 620 100 600 300 600] /C [1 1 0]";
    const QList<QByteArray> annotations = {
        annot("Square", "100 100 200 200", "/C [1 0 0]"),
        annot("Square", "100 300 200 400", "/C [1 0 0] /AP << /N 13 0 R >>"),
        annot("Square", "300 100 400 200", "/C [1 0 0] /F 2"),
        annot("Circle", "300 300 400 400", "/C [0 0 1] /F 32"),
        annot("Highlight", "100 600 300 620", quads),
        annot("StrikeOut", "100 600 300 620", quads + " /F 4"),
        annot("Link", "100 700 200 720", "/A << /S /URI /URI (https://example.org) >>"),
        annot("Popup", "400 600 500 700", "/Parent 8 0 R"),
        annot("Ink", "100 450 200 500", "/C [0 0.5 0] /InkList [[100 450 150 500 200 450]]"),
    };
    PdfDocument document = openPdf(annotatedPdf(annotations, {appearanceForm("0 0 100 100 re f", "0 0 100 100")}));
    ASSERT_EQ(document.page(0).annotations().size(), annotations.size());

    const AppearanceLessAnnotations read = AppearanceLessAnnotations::read(document);
    QStringList kinds;
    for (const AnyAnnotation& model : read.models)
        kinds << QString::fromLatin1(EnumNames<AnnotationType>::names[int(model.annotationType())]);
    EXPECT_EQ(kinds, (QStringList{"shape", "textMarkup", "textMarkup", "ink"}));
    ASSERT_EQ(read.models.size(), 4u);
    EXPECT_EQ(read.models[0].bounds(), QRectF(100, 100, 100, 100));
    // The highlight multiplies, as readers draw it; the rest paint normally.
    EXPECT_EQ(read.blendModes, (BlendModes{{read.models[1].id(), BlendMode::multiply}}));
}
