// Pages placed onto another document's pages while a placement scope lives
// share what they use there: a font the source pages share arrives once.
#include <gtest/gtest.h>

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfPlacementScope.h"
#include "support/RawObjectsPdf.h"

using namespace davu;
using namespace davu::test;

namespace {

// Three pages sharing one font object.
QByteArray sharedFontPdf()
{
    return rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources 6 0 R /Contents 8 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources 6 0 R /Contents 8 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources 6 0 R /Contents 8 0 R >>",
        "<< /Font << /F1 7 0 R >> >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /SharedFontName >>",
        rawStream("BT /F1 12 Tf 20 100 Td (Shared) Tj ET"),
    });
}

// How often the written copy holds the shared font, each page of `source`
// placed onto a page of its own, inside a scope or not.
int fontCopies(bool scoped)
{
    PdfResult<PdfDocument> opened = PdfDocument::openData(sharedFontPdf());
    if (!opened.ok())
        return -1;
    const PdfDocument source = opened.value();
    PdfDocument target = PdfDocument::create();
    {
        std::optional<PdfPlacementScope> scope;
        if (scoped)
            scope.emplace(target);
        for (int i = 0; i < source.pageCount(); ++i) {
            PdfResult<PdfPage> page = target.insertBlankPage(QRectF(0, 0, 200, 200), i);
            if (!page.ok() || !page.value().placePage(source.page(i), QTransform(), QRectF(), false).ok())
                return -1;
        }
    }
    PdfWriteOptions plain;
    plain.encryption = PdfEncryption::None;
    plain.keepObjectNumbers = true; // nothing collected, nothing packed into object streams
    PdfResult<QByteArray> written = target.writeToData(plain);
    if (!written.ok())
        return -1;
    PdfResult<PdfDocument> reread = PdfDocument::openData(written.value());
    if (!reread.ok() || reread.value().pageCount() != 3 || !reread.value().page(2).string().contains(u"Shared"))
        return -1;
    return int(written.value().count("/SharedFontName"));
}

} // namespace

TEST(PdfPlacementScope, SharedObjectsArriveOncePerScope)
{
    EXPECT_EQ(fontCopies(true), 1);
    // Without a scope every placement grafts on its own.
    EXPECT_EQ(fontCopies(false), 3);
}
