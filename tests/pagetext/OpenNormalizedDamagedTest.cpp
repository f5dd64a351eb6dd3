#include "pagetext/PDFTextEditEngine.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/DamagedPdf.h"

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;
using Engine = PDFTextEditEngine;

// Opening a damaged file for an in-page edit may re-save it; what comes
// back has every page the file showed, each at its own index (an edit on
// page 3 must not land on page 2), or the file is refused.
TEST(OpenNormalizedDamaged, EveryPageKeepsItsIndexOrTheFileIsRefused)
{
    for (PdfDamage damage : {PdfDamage::pageObjLineFlipped, PdfDamage::kidsEntryFlipped, PdfDamage::pageTypeFlipped,
                             PdfDamage::cutAtLastPage, PdfDamage::firstTwoPagesHit}) {
        SCOPED_TRACE(int(damage));
        const QByteArray input = threePagePdf(damage);
        auto opened = PdfDocument::openData(input);
        ASSERT_TRUE(opened.ok());
        auto result = Engine::openNormalized(input, std::nullopt);
        if (!result.ok())
            continue;
        auto normalized = PdfDocument::openData(result.value().data);
        ASSERT_TRUE(normalized.ok());
        ASSERT_EQ(normalized.value().pageCount(), opened.value().pageCount());
        for (int i = 0; i < opened.value().pageCount(); ++i) {
            const PdfPage before = opened.value().page(i);
            if (before.isNull())
                continue;
            EXPECT_EQ(normalized.value().page(i).string().trimmed(), before.string().trimmed()) << "page " << i + 1;
        }
    }
}
