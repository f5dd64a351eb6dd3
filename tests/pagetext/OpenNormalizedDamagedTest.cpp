#include "pagetext/PDFTextEditEngine.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/DamagedPdf.h"

#include <gtest/gtest.h>

#include <QFile>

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

namespace {

QByteArray damagedInput(const char* name)
{
    QFile file(QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// An edit of page 1 never changes how many pages the file has: the update
// it appends adds objects, and a /Count no file of the old size could hold
// (settled when the file opened) could then pass for true.
TEST(OpenNormalizedDamaged, AnEditKeepsThePageCount)
{
    for (const char* name : {"count-10-over-one-page.pdf", "count-10-over-one-page-objstm.pdf"}) {
        SCOPED_TRACE(name);
        const QByteArray input = damagedInput(name);
        auto opened = PdfDocument::openData(input);
        ASSERT_TRUE(opened.ok());
        auto normalized = Engine::openNormalized(input, std::nullopt);
        ASSERT_TRUE(normalized.ok());
        Engine::EditRequest request;
        request.pageIndex = 0;
        request.removeRegions = {QRectF(60, 680, 200, 60)}; // "Page 1"
        auto edited = Engine::apply(request, normalized.value().data);
        ASSERT_TRUE(edited.ok());
        auto reopened = PdfDocument::openData(edited.value());
        ASSERT_TRUE(reopened.ok());
        EXPECT_EQ(reopened.value().pageCount(), opened.value().pageCount());
        EXPECT_TRUE(reopened.value().page(0).string().trimmed().isEmpty());
    }
}

// A page whose content cannot be read whole is not edited: the edit writes
// the page's content back, and would lose the streams it could not read
// (pdf.js's JBIG2 bomb, whose content streams each decode to a gigabyte).
TEST(OpenNormalizedDamaged, APageWhoseContentCannotBeReadWholeIsRefused)
{
    const QByteArray input = damagedInput("pdfjs-bomb-giant.pdf");
    auto opened = PdfDocument::openData(input);
    ASSERT_TRUE(opened.ok());
    auto read = Engine::readPageForEditing(opened.value(), 0);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(std::get<Engine::EngineError>(read.error()), Engine::EngineError::contentUnreadable);
    Engine::EditRequest request;
    request.pageIndex = 0;
    request.removeRegions = {QRectF(40, 690, 300, 40)};
    EXPECT_FALSE(Engine::apply(request, input).ok());
}
