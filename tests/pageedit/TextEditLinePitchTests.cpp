// A paragraph edited in place keeps the page's line pitch: its untouched lines
// stay where they were and the added lines follow at the same distance, as
// MuPDF's own text extraction places them; edited again, it comes back as the
// same paragraph.
#include "pageedit/TextEditCommit.h"
#include "pagetext/PageTextExtraction.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"

#include "../pagetext/ExternalTools.h"

#include <QFontDatabase>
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

// The text lines of page 1 as MuPDF's text extraction reads them, top to
// bottom: each line's baseline (points from the page's top edge) and text.
struct PageLine {
    double baseline = 0;
    QString text;
};

std::vector<PageLine> pageLines(const QByteArray& pdf)
{
    QTemporaryDir dir;
    const ToolRun run = runTool("mutool", {"draw", "-F", "stext", "-o", "-", saveTo(dir, "p.pdf", pdf), "1"},
                                {.channels = ToolChannels::Separate});
    static const QRegularExpression lineForm(QStringLiteral("<line [^>]*>(.*?)</line>"),
                                             QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression charForm(QStringLiteral("<char [^>]* y=\"([-0-9.]+)\"[^>]* c=\"([^\"]*)\""));
    std::vector<PageLine> lines;
    for (auto line = lineForm.globalMatch(QString::fromUtf8(run.out)); line.hasNext();) {
        PageLine found{-1, QString()};
        for (auto ch = charForm.globalMatch(line.next().captured(1)); ch.hasNext();) {
            const auto match = ch.next();
            if (found.baseline < 0 && !match.captured(2).trimmed().isEmpty())
                found.baseline = match.captured(1).toDouble();
            found.text += match.captured(2);
        }
        found.text = found.text.trimmed();
        if (!found.text.isEmpty())
            lines.push_back(found);
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const PageLine& a, const PageLine& b) { return a.baseline < b.baseline - 1; });
    return lines;
}

QByteArray ghostscript(const QStringList& arguments, const QTemporaryDir& dir)
{
    const QString out = dir.filePath("out.pdf");
    QStringList args{"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-sOutputFile=" + out};
    if (runTool("gs", args + arguments).exitCode != 0)
        return {};
    QFile file(out);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Four lines of 18-point Times, 28 points apart, as Ghostscript writes them.
QByteArray ghostscriptParagraph()
{
    QTemporaryDir dir;
    return ghostscript({saveTo(dir, "in.ps",
                               "%!PS\n/Times-Roman findfont 18 scalefont setfont\n"
                               "72 700 moveto (The quick brown fox jumps over the) show\n"
                               "72 672 moveto (lazy dog while the old farmer sits) show\n"
                               "72 644 moveto (and watches them from the wooden) show\n"
                               "72 616 moveto (fence beside the barn door today.) show\n"
                               "showpage\n")},
                       dir);
}

// A text file printed through Ghostscript: a header line, then the file's
// lines in 10-point Courier.
QByteArray ghostscriptTextFile()
{
    QTemporaryDir dir;
    const QString text = saveTo(dir, "in.txt",
                                "The quick brown fox jumps over the lazy dog\n"
                                "while the old farmer sits and watches them\n"
                                "from the wooden fence beside the barn door.\n");
    return ghostscript({"--permit-file-read=" + text, "--", "gslp.ps", text}, dir);
}

// A blank page, then three lines typed into a new block in a font designed
// on a 1000-unit em (Nimbus Roman where installed): text we wrote ourselves.
QByteArray ourOwnParagraph()
{
    QTemporaryDir dir;
    auto blank = PDFTextEditEngine::openNormalized(
        ghostscript({saveTo(dir, "blank.ps", "%!PS\n/Times-Roman findfont 1 scalefont setfont 0 0 moveto ( ) show "
                                             "showpage\n")},
                    dir),
        std::nullopt);
    if (!blank.ok())
        return {};
    QFont font(QFontDatabase::families().contains("Nimbus Roman") ? "Nimbus Roman" : "DejaVu Serif");
    font.setPointSizeF(16);
    TextEditCommitResult typed;
    typed.attributedText.emplace();
    typed.attributedText->append(TextRun{QStringLiteral("Typed here by hand, the quick brown fox\n"
                                                        "jumps over the lazy dog while the farmer\n"
                                                        "watches from the fence beside the barn."),
                                         font, Qt::black});
    const PageTextBlock empty = makeEmptyTextBlock(QRectF(0, 0, 612, 792), 0, QPointF(72, 700));
    typed.pageFrame = QRectF(empty.pageRect.left(), empty.pageRect.top(), 400, empty.pageRect.height());
    const auto request = makeTextEditRequest(empty, typed);
    if (!request)
        return {};
    auto written = textEditJob(*request, std::nullopt)(blank.value().data);
    return written.ok() ? written.value() : QByteArray();
}

// The block with the most lines.
std::optional<PageTextBlock> paragraphOf(const QByteArray& pdf)
{
    auto document = PdfDocument::openData(pdf);
    if (!document.ok())
        return std::nullopt;
    std::optional<PageTextBlock> found;
    for (const PageTextBlock& block : extractTextBlocks(document.value().page(0), 0)) {
        if (!found || block.lineRects.size() > found->lineRects.size())
            found = block;
    }
    return found;
}

// The block's text with one word of its first line changed, committed in the
// frame the editor showed.
Result<QByteArray, InPageEditFailure> replaceInFirstLine(const QByteArray& pdf, const PageTextBlock& block,
                                                         const QString& word, const QString& by)
{
    TextEditCommitResult result;
    AttributedText text = block.attributedText;
    TextRun& first = text.runs.first();
    first.text.replace(first.text.indexOf(word), word.size(), by);
    result.attributedText = text;
    result.pageFrame = block.pageRect;
    const auto request = makeTextEditRequest(block, result);
    if (!request)
        return Result<QByteArray, InPageEditFailure>::failure(InPageEditFailure{});
    return textEditJob(*request, std::nullopt)(pdf);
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

TEST(TextEditLinePitch, AParagraphEditedTwiceComesBackWholeWithItsLinesWhereTheyWere)
{
    DAVU_REQUIRE_TOOLS("gs", "mutool");
    struct Case {
        const char* name;
        QByteArray (*make)();
        qsizetype lines;
        // Two edits of the first line, each no longer than what it replaces.
        QString word, first, second;
    };
    const Case cases[] = {
        {"PostScript paragraph in Times", ghostscriptParagraph, 4, "quick", "quack", "quirk"},
        {"text file in Courier", ghostscriptTextFile, 3, "quick", "sly", "big"},
        {"paragraph we typed ourselves", ourOwnParagraph, 3, "quick", "quack", "quirk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray made = c.make();
        ASSERT_FALSE(made.isEmpty());
        auto normalized = PDFTextEditEngine::openNormalized(made, std::nullopt);
        ASSERT_TRUE(normalized.ok());
        QByteArray pdf = normalized.value().data;
        const std::vector<PageLine> before = pageLines(pdf);
        const std::optional<PageTextBlock> original = paragraphOf(pdf);
        ASSERT_TRUE(original);
        ASSERT_EQ(original->lineRects.size(), c.lines);
        // The paragraph's first line is the first line of the page that
        // holds the word.
        const auto firstLine = std::find_if(before.begin(), before.end(),
                                            [&c](const PageLine& line) { return line.text.contains(c.word); });
        ASSERT_NE(firstLine, before.end());

        PageTextBlock block = *original;
        QString word = c.word;
        for (const QString& by : {c.first, c.second}) {
            SCOPED_TRACE("edit to " + by.toStdString());
            auto edited = replaceInFirstLine(pdf, block, word, by);
            ASSERT_TRUE(edited.ok()) << edited.error().description.toStdString();
            pdf = edited.value();
            word = by;

            // Every line of the page on its old baseline with its old words,
            // but for the one word changed: nothing rewrapped.
            std::vector<PageLine> expected = before;
            expected[std::size_t(firstLine - before.begin())].text.replace(c.word, by);
            const std::vector<PageLine> after = pageLines(pdf);
            ASSERT_EQ(after.size(), expected.size());
            for (std::size_t i = 0; i < after.size(); ++i) {
                EXPECT_NEAR(after[i].baseline, expected[i].baseline, 0.3) << "line " << i;
                EXPECT_EQ(after[i].text, expected[i].text) << "line " << i;
            }
            // And the paragraph is one block again, its lines as far apart.
            const std::optional<PageTextBlock> again = paragraphOf(pdf);
            ASSERT_TRUE(again);
            ASSERT_EQ(again->lineRects.size(), original->lineRects.size());
            EXPECT_NEAR(again->lineSpacing, original->lineSpacing, 0.3);
            block = *again;
        }
    }
}
