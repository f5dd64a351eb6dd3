// Other programs' highlights drawn as their appearances say: pdf.js paints
// its highlights opaque under the multiply blend mode, so the text under
// them shows on the page the canvas lies over.
#include "tools/support/CanvasFixture.h"

#include "interchange/NativeOriginals.h"
#include "interchange/NativePDFAnnotationConverter.h"
#include "interchange/NativePDFAnnotationConverter_Import.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace davu;
using namespace davu::test;

namespace {

bool dark(const QColor& c)
{
    return c.red() + c.green() + c.blue() < 3 * 90;
}

// Dark pixels in `area` (canvas pixels).
int darkIn(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += dark(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

} // namespace

// The page of pdf.js's comments file drawn without the annotations the
// import took, the canvas over it: under the title's highlight the text
// stays as dark as on the bare page with the modes read from the file, and
// is covered without them. The paper around the letters takes the
// highlight's colour either way.
TEST(CanvasBlendModes, TextUnderAMultiplyingHighlightShows)
{
    PdfResult<PdfDocument> opened =
        PdfDocument::openFile(QStringLiteral(DAVU_SOURCE_DIR "/tests/editor/foreign/pdfjs-comments-p1.pdf"));
    ASSERT_TRUE(opened.ok());
    PdfDocument document = opened.value();
    const auto extracted = NativePDFAnnotationConverter::extractWithSources(document, nullptr);
    NativeOriginals originals;
    for (const auto& found : extracted)
        originals.add({found.model, found.source, found.folded});
    const auto modes = std::make_shared<const BlendModes>(originals.blendModes());
    EXPECT_EQ(std::count(modes->begin(), modes->end(), BlendMode::multiply), modes->size());
    EXPECT_GE(modes->size(), 6); // the highlights and the ink highlighters
    NativePDFAnnotationConverter::removeManagedAnnotations(document,
                                                           NativePDFAnnotationConverter::rebuiltTest(extracted));

    PdfRenderOptions plain;
    plain.rgb32 = true;
    const PdfResult<QImage> page = document.page(0).render(QRectF(0, 0, 612, 792), 1, plain);
    ASSERT_TRUE(page.ok());
    // The title "Trace-based Just-in-Time" under its yellow highlight (page
    // y 695.5 to 717.2), a little inside its edges.
    const QRect title(84, 792 - 714, 188, 16);
    const int bare = darkIn(page.value(), title);
    ASSERT_GT(bare, 200);

    for (const bool withModes : {true, false}) {
        SCOPED_TRACE(withModes ? "blend modes read" : "no blend modes");
        CanvasFixture f;
        for (const auto& found : extracted)
            f.store->addAnnotation(found.model);
        if (withModes)
            f.canvas.setBlendModes(modes);
        QImage shown = page.value().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&shown);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            f.canvas.drawContent(painter, QRectF(f.canvas.rect()));
        }
        const int kept = darkIn(shown, title);
        if (withModes)
            EXPECT_GE(kept, bare * 9 / 10);
        else
            EXPECT_LT(kept, bare / 10);
        // Paper inside the highlight, below the letters "ace": the
        // highlight's yellow (1 1 0.6), as mutool draws it.
        EXPECT_TRUE(hasColour(shown, {110, 792 - 698}, QColor(255, 255, 153, 255)));
    }
}
