#include "pageedit/TextEditCommit.h"
#include "pagetext/PageTextExtraction.h"
#include "platform/pdf/PdfPage.h"

#include "../pagetext/ExternalTools.h"
#include "../pagetext/PageTextFixtures.h"
#include "support/ShapedGlyphs.h"

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

namespace {

// "a flexible plan" at 20 points from (72, 700), "fl" one glyph (code 36)
// that the font's ToUnicode map reads as its letters, as pdfTeX writes them;
// a second line far below. The font is DejaVu Sans, which the edit sets the
// block in again, ligatures and all.
QByteArray ligaturePage()
{
    QByteArray font = helvetica;
    font.replace("/BaseFont /Helvetica", "/BaseFont /DejaVuSans");
    font.replace("/Encoding /WinAnsiEncoding",
                 "/Encoding << /BaseEncoding /WinAnsiEncoding /Differences [36 /fl] >> /ToUnicode 6 0 R");
    const QByteArray toUnicode = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                                 "1 begincodespacerange <00> <FF> endcodespacerange\n"
                                 "2 beginbfrange <20> <23> <0020> <25> <7E> <0025> endbfrange\n"
                                 "1 beginbfchar <24> <0066006C> endbfchar\n"
                                 "endcmap CMapName currentdict /CMap defineresource pop end end\n";
    return pageWithFonts({font},
                         "BT /F1 20 Tf 72 700 Td (a $exible plan) Tj ET BT /F1 12 Tf 72 200 Td (Second line) Tj ET",
                         {rawStream(toUnicode)});
}

// The text Poppler lays out inside a page-space rectangle (y upwards) of a
// 792-point-high page.
QString popplerTextIn(const QString& path, const QRectF& area)
{
    const QRect box = QRectF(area.x(), 792 - area.bottom(), area.width(), area.height()).toAlignedRect();
    const ToolRun run = runTool(findTool(QStringLiteral("pdftotext")),
                                {"-layout", "-x", QString::number(box.x()), "-y", QString::number(box.y()), "-W",
                                 QString::number(box.width()), "-H", QString::number(box.height()), path, "-"},
                                {.channels = ToolChannels::Separate});
    return QString::fromUtf8(run.out).remove(QLatin1Char('\f')).trimmed();
}

} // namespace

// The block is set again in a font whose shaping draws one glyph for "fi",
// "fl", "ff", "ffi" or "ffl"; every reader reads the letters typed, the
// word the page already had with a ligature glyph included.
TEST(TextEditLigatures, theEditedBlockReadsAsTheLettersTyped)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "mutool");
    const QByteArray input = ligaturePage();
    auto document = PdfDocument::openData(input);
    ASSERT_TRUE(document.ok());
    const QList<PageTextBlock> blocks = extractTextBlocks(document.value().page(0), 0);
    ASSERT_EQ(blocks.size(), 2);
    const PageTextBlock& block = blocks[0];
    ASSERT_EQ(block.text, QStringLiteral("a flexible plan"));
    ASSERT_FALSE(block.attributedText.runs.isEmpty());
    const QFont font = block.attributedText.runs.first().font;

    struct Case {
        const char* ligature;
        QString typed;
        QString word; // the word the font sets with a ligature
    };
    const Case cases[] = {
        {"fi", QStringLiteral("a fit plan"), QStringLiteral("fit")},
        {"fl", QStringLiteral("a flat plan"), QStringLiteral("flat")},
        {"ff", QStringLiteral("the staff plan"), QStringLiteral("staff")},
        {"ffi", QStringLiteral("the office plan"), QStringLiteral("office")},
        {"ffl", QStringLiteral("a baffled plan"), QStringLiteral("baffled")},
        {"fl kept from the page", QStringLiteral("a flexible route"), QStringLiteral("flexible")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ligature);
        ASSERT_LT(shapedGlyphCount(font, c.word), c.word.size()) << font.family().toStdString() << " joins no letters";
        AttributedText typed;
        typed.append(TextRun{c.typed, font, Qt::black});
        // Room for the line whatever the font's widths: the lines do not wrap.
        const QRectF frame(block.pageRect.topLeft(), QSizeF(400, block.pageRect.height()));
        const auto request = makeTextEditRequest(block, TextEditCommitResult{typed, frame});
        ASSERT_TRUE(request);
        auto edited = PDFTextEditEngine::apply(*request, input);
        ASSERT_TRUE(edited.ok()) << PDFTextEditEngine::description(edited.error()).toStdString();

        QTemporaryDir dir;
        const QString path = saveTo(dir, "edited.pdf", edited.value());
        for (const QString& text : {popplerPageTexts(path, 1).value(0), mutoolPageTexts(path, 1).value(0)}) {
            QString rest = text;
            EXPECT_TRUE(rest.remove(c.typed).remove(QStringLiteral("Second line")).trimmed().isEmpty())
                << text.toStdString();
        }
        EXPECT_EQ(popplerTextIn(path, request->patchFrame).toStdString(), c.typed.toStdString());
    }
}
