// Other programs' highlights drawn as their appearances say, or as readers
// draw one without an appearance: multiplied, so the text under them shows
// on the page the canvas lies over.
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

// As dark as a letter's core: a highlight painted over it at any opacity
// worth the name lifts it above this.
bool dark(const QColor& c)
{
    return c.red() + c.green() + c.blue() < 3 * 60;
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

// A page drawn without the annotations the import took, the canvas over
// it: under a highlight the letters stay as dark as on the bare page with
// the modes read from the file, and are covered without them. The paper
// around the letters takes the highlight's colour either way. pdf.js
// paints its highlights opaque under the multiply blend mode; another
// program's highlight saved without an appearance multiplies as readers
// draw it.
TEST(CanvasBlendModes, TextUnderAMultiplyingHighlightShows)
{
    const struct {
        const char* file;
        int multiplying; // at least this many models multiply, and no other mode is read
        QRect letters;   // canvas pixels inside the highlight, a little inside its edges
        QPointF paper;   // inside the highlight, clear of the letters
        QColor tint;     // there, as mutool draws it
    } cases[] = {
        // The title "Trace-based Just-in-Time" under its yellow (1 1 0.6)
        // highlight (page y 695.5 to 717.2): the highlights and the ink
        // highlighters multiply.
        {"pdfjs-comments-p1.pdf", 6, QRect(84, 792 - 714, 188, 16), {110, 792 - 698}, QColor(255, 255, 153)},
        // "Highlighted words stay readable…" under yellow (1 1 0), at full
        // strength as readers paint a highlight without one (page y 295 to 318).
        {"foreign-without-appearances.pdf", 1, QRect(74, 792 - 314, 300, 16), {410, 792 - 300}, QColor(255, 255, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        PdfResult<PdfDocument> opened =
            PdfDocument::openFile(QStringLiteral(DAVU_SOURCE_DIR "/tests/editor/foreign/") + QLatin1String(c.file));
        ASSERT_TRUE(opened.ok());
        PdfDocument document = opened.value();
        const auto extracted = NativePDFAnnotationConverter::extractWithSources(document, nullptr);
        NativeOriginals originals;
        for (const auto& found : extracted)
            originals.add({found.model, found.source, found.folded});
        const auto modes = std::make_shared<const BlendModes>(originals.blendModes());
        // As readers draw what has no drawing of its own, as the editor shows it.
        const auto showing = std::make_shared<const AnnotationShowing>(originals.showing());
        EXPECT_EQ(std::count(modes->begin(), modes->end(), BlendMode::multiply), modes->size());
        EXPECT_GE(modes->size(), c.multiplying);
        NativePDFAnnotationConverter::removeManagedAnnotations(document,
                                                               NativePDFAnnotationConverter::rebuiltTest(extracted));

        PdfRenderOptions plain;
        plain.rgb32 = true;
        const PdfResult<QImage> page = document.page(0).render(QRectF(0, 0, 612, 792), 1, plain);
        ASSERT_TRUE(page.ok());
        const int bare = darkIn(page.value(), c.letters);
        ASSERT_GT(bare, 200);

        for (const bool withModes : {true, false}) {
            SCOPED_TRACE(withModes ? "blend modes read" : "no blend modes");
            CanvasFixture f;
            for (const auto& found : extracted)
                f.store->addAnnotation(found.model);
            f.canvas.setShowing(showing);
            if (withModes)
                f.canvas.setBlendModes(modes);
            QImage shown = page.value().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            {
                QPainter painter(&shown);
                painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
                f.canvas.drawContent(painter, QRectF(f.canvas.rect()));
            }
            const int kept = darkIn(shown, c.letters);
            if (withModes)
                EXPECT_GE(kept, bare * 9 / 10);
            else
                EXPECT_LT(kept, bare / 10);
            EXPECT_TRUE(hasColour(shown, c.paper, c.tint));
        }
    }
}
