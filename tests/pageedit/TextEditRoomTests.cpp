// An edited block's new text never covers the page's other text: it grows
// down only through free space and is set smaller where it needs more room
// than that, as Poppler draws the saved page.
#include "pageedit/TextEditCommit.h"
#include "pageedit/TextEditRoom.h"
#include "pagetext/PageTextExtraction.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"

#include "../pagetext/ExternalTools.h"
#include "../pagetext/PageTextFixtures.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

namespace {

// Three lines of 12-point text from 72, 700 in a font the page does not
// embed, with Helvetica's widths; `after` is drawn after them.
QByteArray paragraphAndThen(const QByteArray& after)
{
    QByteArray font = helvetica;
    font.replace("/BaseFont /Helvetica", "/BaseFont /Lmroman-Unusual");
    return pageWithFonts({font}, "BT /F1 12 Tf 14 TL 72 700 Td "
                                 "(Vectors can be used in arithmetic expressions, in which case the) Tj T* "
                                 "(operations are performed element by element. Vectors occurring in) Tj T* "
                                 "(the same expression.) Tj ET\n"
                                     + after);
}

constexpr double dotsPerInch = 100;

// Page 1 as Poppler draws it.
QImage popplerPage(const QByteArray& pdf)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath("page");
    if (runTool("pdftoppm",
                {"-r", QString::number(dotsPerInch), "-png", "-singlefile", saveTo(dir, "p.pdf", pdf), prefix})
            .exitCode
        != 0)
        return {};
    return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
}

// The pixels of a page-space rectangle of an image of a 792-point-high page.
QRect pixelsOf(const QRectF& pageRect)
{
    const double k = dotsPerInch / 72;
    return QRectF(pageRect.left() * k, (792 - pageRect.bottom()) * k, pageRect.width() * k, pageRect.height() * k)
        .toAlignedRect();
}

// The part of a line's box clear of the boxes of `edited` lines: line boxes
// are taller than the line pitch, and the edited lines' old glyphs reach
// into their neighbours' boxes.
QRectF clearOf(QRectF line, const QList<QRectF>& edited)
{
    for (const QRectF& other : edited) {
        if (!other.intersects(line))
            continue;
        // y up: bottom() is the top edge.
        if (other.center().y() > line.center().y())
            line.setBottom(std::min(line.bottom(), other.top()));
        else
            line.setTop(std::max(line.top(), other.bottom()));
    }
    return line;
}

double firstPointSize(const QTextDocument& document)
{
    const QTextBlock block = document.begin();
    return block.isValid() && block.begin() != block.end() ? block.begin().fragment().charFormat().font().pointSizeF()
                                                           : 0;
}

} // namespace

TEST(TextEditRoom, newTextLeavesTheOtherBlocksPixelsAsTheyWere)
{
    DAVU_REQUIRE_TOOLS("pdftoppm", "pdftotext");
    // A paragraph whose first line starts on the last row of the one above.
    const QByteArray sharedRow =
        "BT /F1 12 Tf 14 TL 330 672 Td (Shorter vectors are recycled) Tj ET "
        "BT /F1 12 Tf 14 TL 72 658 Td (as often as need be, perhaps fractionally, until they match the) Tj T* "
        "(length of the longest vector.) Tj ET";
    struct Case {
        const char* name;
        QByteArray after;
        qsizetype edited; // the other block is left alone
        bool setSmaller;
    };
    const Case cases[] = {
        {"the next paragraph right below",
         "BT /F1 12 Tf 14 TL 72 640 Td (The elementary arithmetic operators are the usual plus and minus,) Tj T* "
         "(times and divide, with the caret for raising to a power.) Tj ET",
         0, true},
        {"the next paragraph starting in the last line's row", sharedRow, 0, true},
        {"the edited paragraph starting in the last row of the one above", sharedRow, 1, false},
        {"free space below", "BT /F1 12 Tf 72 300 Td (Page 9) Tj ET", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray input = paragraphAndThen(c.after);
        auto document = PdfDocument::openData(input);
        ASSERT_TRUE(document.ok());
        const PdfPage page = document.value().page(0);
        const QList<PageTextBlock> blocks = extractTextBlocks(page, 0);
        ASSERT_EQ(blocks.size(), 2);
        const PageTextBlock& edited = blocks[c.edited];
        const PageTextBlock& other = blocks[1 - c.edited];
        ASSERT_EQ(blocks[0].lineRects.size(), 3);

        // Words added at the end, two or three lines' worth, committed in the
        // box the editor showed.
        TextEditCommitResult result;
        AttributedText text = edited.attributedText;
        const TextRun last = text.runs.last();
        text.append(TextRun{QStringLiteral(" EDITED, and then a good deal more besides, so that the paragraph "
                                           "needs another line or two of its own before it ends."),
                            last.font, last.color});
        result.attributedText = text;
        result.pageFrame = edited.pageRect;
        const auto request = makeTextEditRequest(edited, result, textEditSurroundings(edited, blocks, page.cropBox()));
        ASSERT_TRUE(request && request->patchText);
        auto written = textEditJob(*request, std::nullopt)(input);
        ASSERT_TRUE(written.ok()) << written.error().description.toStdString();

        // Not one pixel of the other block changed.
        const QImage before = popplerPage(input);
        const QImage after = popplerPage(written.value());
        ASSERT_FALSE(before.isNull());
        ASSERT_EQ(after.size(), before.size());
        for (const QRectF& line : other.lineRects) {
            const QRect pixels = pixelsOf(clearOf(line, edited.lineRects));
            EXPECT_EQ(after.copy(pixels), before.copy(pixels)) << "line at y " << line.bottom();
        }
        // All the new text is there, at full size where the room allowed it.
        QTemporaryDir dir;
        const QString read = QString::fromUtf8(runTool("pdftotext", {saveTo(dir, "e.pdf", written.value()), "-"},
                                                       {.channels = ToolChannels::Separate})
                                                   .out)
                                 .simplified();
        EXPECT_TRUE(read.contains("EDITED")) << read.toStdString();
        EXPECT_TRUE(read.contains("before it ends.")) << read.toStdString();
        EXPECT_EQ(firstPointSize(*request->patchText) < last.font.pointSizeF() - 0.01, c.setSmaller);
    }
}
