// A paragraph edited in place keeps the page's line pitch: its untouched lines
// stay where they were and the added lines follow at the same distance, as
// MuPDF's own text extraction places them.
#include "pageedit/TextEditCommit.h"
#include "pagetext/PageTextExtraction.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"

#include "../pagetext/ExternalTools.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace davu;
using namespace davu::test;

namespace {

// The baselines of page 1 (points from the page's top edge, top to bottom)
// as MuPDF's text extraction places the characters: one per height at which
// any visible character stands.
std::vector<double> baselines(const QByteArray& pdf)
{
    QTemporaryDir dir;
    const ToolRun run = runTool("mutool", {"draw", "-F", "stext", "-o", "-", saveTo(dir, "p.pdf", pdf), "1"},
                                {.channels = ToolChannels::Separate});
    static const QRegularExpression charForm(QStringLiteral("<char [^>]* y=\"([-0-9.]+)\"[^>]* c=\"([^\"]*)\""));
    std::vector<double> found;
    for (auto it = charForm.globalMatch(QString::fromUtf8(run.out)); it.hasNext();) {
        const auto match = it.next();
        if (match.captured(2).trimmed().isEmpty())
            continue;
        const double y = match.captured(1).toDouble();
        if (std::none_of(found.begin(), found.end(), [y](double seen) { return std::abs(seen - y) < 1; }))
            found.push_back(y);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Four lines of 18-point Times, 28 points apart, as Ghostscript writes them.
QByteArray ghostscriptParagraph()
{
    QTemporaryDir dir;
    const QString ps = saveTo(dir, "in.ps",
                              "%!PS\n/Times-Roman findfont 18 scalefont setfont\n"
                              "72 700 moveto (The quick brown fox jumps over the) show\n"
                              "72 672 moveto (lazy dog while the old farmer sits) show\n"
                              "72 644 moveto (and watches them from the wooden) show\n"
                              "72 616 moveto (fence beside the barn door today.) show\n"
                              "showpage\n");
    const QString out = dir.filePath("out.pdf");
    if (runTool("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-sOutputFile=" + out, ps}).exitCode
        != 0)
        return {};
    QFile file(out);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(TextEditLinePitch, AddedWordsKeepTheParagraphsLinePitchAndPlaces)
{
    DAVU_REQUIRE_TOOLS("gs", "mutool");
    const QByteArray produced = ghostscriptParagraph();
    ASSERT_FALSE(produced.isEmpty());
    auto normalized = PDFTextEditEngine::openNormalized(produced, std::nullopt);
    ASSERT_TRUE(normalized.ok());
    const QByteArray input = normalized.value().data;
    const std::vector<double> before = baselines(input);
    ASSERT_EQ(before.size(), 4u);
    for (std::size_t i = 1; i < before.size(); ++i)
        ASSERT_NEAR(before[i] - before[i - 1], 28, 0.01);

    auto document = PdfDocument::openData(input);
    ASSERT_TRUE(document.ok());
    const QList<PageTextBlock> blocks = extractTextBlocks(document.value().page(0), 0);
    ASSERT_EQ(blocks.size(), 1);
    const PageTextBlock& block = blocks.front();
    ASSERT_EQ(block.lineRects.size(), 4);

    // Words added at the end, committed in the frame the editor showed.
    TextEditCommitResult result;
    AttributedText text = block.attributedText;
    const TextRun last = text.runs.last();
    text.append(TextRun{QStringLiteral(" and then a good deal more besides, until the paragraph\nruns on."), last.font,
                        last.color});
    result.attributedText = text;
    result.pageFrame = block.pageRect;
    const auto request = makeTextEditRequest(block, result);
    ASSERT_TRUE(request);
    auto edited = textEditJob(*request, std::nullopt)(input);
    ASSERT_TRUE(edited.ok()) << edited.error().description.toStdString();

    // Every line, the untouched ones where they were and the new ones after
    // them, one page pitch apart, across the paragraph break too.
    const std::vector<double> after = baselines(edited.value());
    ASSERT_GT(after.size(), before.size() + 1) << "the added words make lines of their own";
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_NEAR(after[i], before.front() + 28 * double(i), 0.3) << "line " << i;
}
