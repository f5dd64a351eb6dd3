/*
 * Checks the path of an in-page edit from a finished text or image action to new PDF bytes.
 * makeTextEditRequest turns a block and a commit result into regions to remove, a frame and a
 * laid-out document; textEditJob and imageEditJob wrap such a request as a job from bytes to
 * bytes, and the runner works through queued jobs and hands results to callbacks. The request
 * tests compare geometry and styles alone, while the runner tests build small PDFs, drain the
 * runner and read the bytes back as text or pixels. Page space has y upwards, so a QRectF's
 * bottom() is the upper edge on the page.
 */
#include "pageedit/InPageEditRunner.h"
#include "pageedit/TextEditCommit.h"
#include "platform/pdf/PdfPage.h"

#include "../pagetext/ExternalTools.h"
#include "../pagetext/PageTextFixtures.h"
#include "support/PdfFixtureBuilder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

namespace {

using Outcome = Result<InPageEditOutcome, InPageEditFailure>;

// "Hello World" at 24 points from (72, 700) in a Helvetica with widths.
QByteArray helloPage() { return pageWithFonts({helvetica}, "BT /F1 24 Tf 72 700 Td (Hello World) Tj ET"); }

// Covers only the first of the page's two words, so that the edit test can check that "World"
// survives when this block is replaced. The line is 54 points wide but pageRect 130, and the
// remove and cover rectangles expected below are derived from the line.
PageTextBlock helloBlock()
{
    PageTextBlock block;
    block.pageRect = QRectF(72, 694, 130, 26);
    block.lineRects = {QRectF(72, 694, 54, 26)}; // "Hello" only
    block.text = QStringLiteral("Hello");
    block.font = QFont(QStringLiteral("Helvetica"));
    block.font.setPointSizeF(24);
    block.color = Qt::black;
    return block;
}

// One black 14-point run in the given frame. An empty string still leaves attributedText set, so a
// caller that means "delete the text" has to reset it, as the removal test does.
TextEditCommitResult newText(const QString& text, QRectF frame)
{
    TextEditCommitResult result;
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSizeF(14);
    AttributedText styled;
    styled.append(TextRun{text, font, Qt::black});
    result.attributedText = styled;
    result.pageFrame = frame;
    return result;
}

// Runs the queued edits and delivers their results.
std::vector<Outcome> drain(InPageEditRunner& runner, std::vector<Outcome>& results)
{
    // Waiting for the work is not enough: results arrive while events are processed, so edits can
    // still be pending after this call. The cap of 200 rounds turns a result that never comes into
    // a failed size check instead of a hang.
    runner.waitForDone();
    for (int i = 0; i < 200 && runner.pendingCount() > 0; ++i)
        QCoreApplication::processEvents();
    // The callbacks fill the caller's own vector through a captured reference, so that vector has
    // to outlive the drain. The tests read it directly and ignore this copy.
    return results;
}

} // namespace

TEST(TextEditRequest, keepsTheTopEdgeAndGrowsDownwards)
{
    struct Case {
        const char* name;
        QRectF frame;
        double width;
        bool grows;
    };
    // The upper edges are 600 + 100 = 700, 700 + 100 = 800 and 700 + 2 = 702. The last frame is
    // too low for a line of 14-point text, so its y has to drop while 702 stays where it is.
    const Case cases[] = {
        {"roomy frame kept", QRectF(72, 600, 200, 100), 200, false},
        {"narrow frame widened to 40", QRectF(72, 700, 10, 100), 40, false},
        {"low frame grows downwards", QRectF(72, 700, 200, 2), 200, true},
    };
    for (const Case& c : cases) {
        const auto request = makeTextEditRequest(helloBlock(), newText(QStringLiteral("Goodbye"), c.frame));
        ASSERT_TRUE(request) << c.name;
        EXPECT_DOUBLE_EQ(request->patchFrame.width(), c.width) << c.name;
        EXPECT_DOUBLE_EQ(request->patchFrame.bottom(), c.frame.bottom()) << c.name; // the top edge (y up)
        EXPECT_EQ(request->patchFrame.height() > c.frame.height(), c.grows) << c.name;
        ASSERT_EQ(request->removeRegions.size(), 1) << c.name;
        // The line rectangle grown by 1.5 points on each side: 72 - 1.5 = 70.5, 694 - 1.5 = 692.5,
        // 54 + 3 = 57 and 26 + 3 = 29.
        EXPECT_EQ(request->removeRegions[0], QRectF(70.5, 692.5, 57, 29)) << c.name;
        EXPECT_FALSE(request->cover) << c.name;
    }
}

TEST(TextEditRequest, emptyTextRemovesAndScannedBlocksArePaintedOver)
{
    PageTextBlock block = helloBlock();
    TextEditCommitResult removed = newText(QString(), block.pageRect);
    // With no attributed text there is nothing to write, so patchText stays unset, yet the old
    // line must still be listed for removal.
    removed.attributedText.reset();
    auto request = makeTextEditRequest(block, removed);
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->patchText);
    EXPECT_EQ(request->removeRegions.size(), 1);

    // A new block without lines and without text asks for nothing.
    PageTextBlock empty = block;
    empty.lineRects.clear();
    EXPECT_FALSE(makeTextEditRequest(empty, removed));

    // A scanned block keeps the page image: no glyphs removed, the lines and
    // the new text painted over in its background colour.
    block.isScanned = true;
    block.backgroundColor = QColor(250, 240, 230);
    request = makeTextEditRequest(block, newText(QStringLiteral("Goodbye"), block.pageRect));
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->removeRegions.isEmpty());
    ASSERT_TRUE(request->cover);
    EXPECT_EQ(request->cover->color, QColor(250, 240, 230));
    // One rectangle for the old line and one for the new text. The line's is grown by 2 points a
    // side, a little more than the 1.5 used for removing glyphs: 72 - 2 = 70 and 54 + 4 = 58.
    ASSERT_EQ(request->cover->rects.size(), 2);
    EXPECT_EQ(request->cover->rects[0], QRectF(70, 692, 58, 30));
    block.backgroundColor.reset();
    // White is the fallback when the block has no background colour. A cover is needed even for a
    // plain deletion, because the scanned letters are part of the page image and can only be
    // hidden.
    EXPECT_EQ(makeTextEditRequest(block, removed)->cover->color, QColor(Qt::white));
}

TEST(InPageEditRunner, textEditIsOneIncrementalUpdateAndRestoreGivesTheOldBytesBack)
{
    if (!hasTool("mutool"))
        GTEST_SKIP() << "mutool is not installed";
    const QByteArray input = helloPage();
    InPageEditRunner runner(QStringLiteral("test"));
    std::vector<Outcome> results;
    auto collect = [&results](const Outcome& r) { results.push_back(r); };
    const auto request = makeTextEditRequest(helloBlock(), newText(QStringLiteral("Goodbye"), QRectF(72, 690, 120, 30)));
    ASSERT_TRUE(request);
    runner.enqueue(input, std::nullopt, textEditJob(*request, std::nullopt), collect);
    drain(runner, results);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].ok()) << results[0].error().description.toStdString();
    // Copied, not referenced: the restore below pushes another result into the vector, which may
    // reallocate and would leave a reference dangling.
    const InPageEditOutcome edited = results[0].value();
    EXPECT_EQ(edited.before, input);
    // An incremental update appends to the file, so the old bytes must remain as an exact prefix.
    EXPECT_TRUE(edited.after.startsWith(input));
    // A PDF section ends with its own startxref, so two of them mean the input's section plus
    // exactly one appended by the edit.
    EXPECT_EQ(edited.after.count("startxref"), 2);
    EXPECT_FALSE(edited.document.isNull());
    const QString text = mutoolText(edited.after, 1);
    EXPECT_FALSE(text.contains("Hello")) << text.toStdString();
    EXPECT_TRUE(text.contains("Goodbye")) << text.toStdString();
    EXPECT_TRUE(text.contains("World")) << text.toStdString();
    if (hasTool("qpdf")) {
        EXPECT_TRUE(qpdfChecks(edited.after));
    }

    // Undo: the earlier bytes come back exactly, and the next edit starts from them.
    runner.restore(edited.before, std::nullopt, collect);
    drain(runner, results);
    ASSERT_EQ(results.size(), 2u);
    ASSERT_TRUE(results[1].ok());
    EXPECT_EQ(results[1].value().after, input);
    // Restoring is reported like an edit, with before and after swapped, so the undo can itself be
    // undone.
    EXPECT_EQ(results[1].value().before, edited.after);
    EXPECT_TRUE(mutoolText(results[1].value().after, 1).contains("Hello"));
}

TEST(InPageEditRunner, quickEditsBuildOnOneAnotherInOrder)
{
    if (!hasTool("mutool"))
        GTEST_SKIP() << "mutool is not installed";
    const QByteArray input = helloPage();
    InPageEditRunner runner(QStringLiteral("test"));
    std::vector<Outcome> results;
    auto collect = [&results](const Outcome& r) { results.push_back(r); };
    // Both edits are asked for before either result is shown, both from the same shown bytes.
    PDFTextEditEngine::EditRequest eraseHello;
    // The two regions span x 72 to 126.6 and 136 to 206. They do not overlap, so each edit takes
    // out one word and leaves the other to its partner.
    eraseHello.removeRegions = {QRectF(72, 690, 54.6, 30)};
    PDFTextEditEngine::EditRequest eraseWorld;
    eraseWorld.removeRegions = {QRectF(136, 690, 70, 30)};
    runner.enqueue(input, std::nullopt, textEditJob(eraseHello, std::nullopt), collect);
    // Passes the original input again, not the first result. The runner has to start this job from
    // the bytes the first one produced; starting from the passed bytes would bring "Hello" back in
    // the final text.
    runner.enqueue(input, std::nullopt, textEditJob(eraseWorld, std::nullopt), collect);
    drain(runner, results);
    ASSERT_EQ(results.size(), 2u);
    ASSERT_TRUE(results[0].ok() && results[1].ok());
    EXPECT_EQ(results[1].value().before, results[0].value().after);
    const QString text = mutoolText(results[1].value().after, 1);
    EXPECT_FALSE(text.contains("Hello")) << text.toStdString();
    EXPECT_FALSE(text.contains("World")) << text.toStdString();
}

TEST(InPageEditRunner, failedEditsLeaveNothingToUndoAndTheNextStartsFromTheShownBytes)
{
    const QByteArray input = helloPage();
    InPageEditRunner runner(QStringLiteral("test"));
    std::vector<Outcome> results;
    auto collect = [&results](const Outcome& r) { results.push_back(r); };
    PDFTextEditEngine::EditRequest nothingThere;
    // The page's only text sits near y = 700, so this region holds no glyphs. The job then reports
    // a failure of kind fontUnsupported, not a success with unchanged bytes.
    nothingThere.removeRegions = {QRectF(300, 100, 50, 50)};
    runner.enqueue(input, std::nullopt, textEditJob(nothingThere, std::nullopt), collect);
    // An edit whose bytes do not open is a failure, not a step.
    runner.enqueue(input, std::nullopt, [](const QByteArray&) {
        return Result<QByteArray, InPageEditFailure>(QByteArray("not a pdf"));
    }, collect);
    // Returns what it was given, so its result shows which bytes the runner handed over: the
    // input, untouched by the two failures queued before it.
    runner.enqueue(input, std::nullopt, [](const QByteArray& bytes) {
        return Result<QByteArray, InPageEditFailure>(bytes);
    }, collect);
    drain(runner, results);
    // Failures reach the callback too, in the order of the queue, so three jobs give three
    // entries.
    ASSERT_EQ(results.size(), 3u);
    ASSERT_FALSE(results[0].ok());
    EXPECT_EQ(results[0].error().kind, InPageEditFailure::Kind::fontUnsupported);
    EXPECT_FALSE(results[1].ok());
    ASSERT_TRUE(results[2].ok());
    EXPECT_EQ(results[2].value().before, input);
}

TEST(InPageEditRunner, imagesAreMovedReplacedAndDeleted)
{
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    FixturePage page;
    page.size = QSizeF(200, 200);
    page.image = red;
    page.imageRect = QRectF(20, 20, 60, 60);
    const QByteArray input = PdfFixtureBuilder().addPage(page).build();
    auto located = PDFImageEditEngine::locateImages(0, input);
    ASSERT_TRUE(located.ok());
    ASSERT_EQ(located.value().size(), 1u);
    // The edit job needs the image as the locator found it in these very bytes, so the cases below
    // all start from the same input.
    const PDFImageEditEngine::LocatedImage image = located.value()[0];

    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // Holds the replacement picture in encoded form. The inner scope ends the buffer before the
    // cases copy the bytes.
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        blue.save(&buffer, "JPEG");
    }
    struct Case {
        const char* name;
        PageImageEditAction action;
        QPointF probe;  // page space
        QColor expected;
    };
    // The probes are the centres of the expected places: 120 + 60 / 2 = 150 for the moved image
    // and 20 + 60 / 2 = 50 for the two that stay. After a deletion the bare white page shows
    // there.
    const Case cases[] = {
        {"move", {PageImageEditAction::Transform{QRectF(120, 120, 60, 60)}}, {150, 150}, Qt::red},
        {"replace", {PageImageEditAction::Replace{jpeg, {}, 8, 8, QRectF(20, 20, 60, 60)}}, {50, 50}, Qt::blue},
        {"delete", {PageImageEditAction::Delete{}}, {50, 50}, Qt::white},
    };
    for (const Case& c : cases) {
        // A new runner for each case, so that no edit builds on the result of the case before.
        InPageEditRunner runner(QStringLiteral("test"));
        std::vector<Outcome> results;
        runner.enqueue(input, std::nullopt, imageEditJob(c.action, image, 0, std::nullopt),
                       [&results](const Outcome& r) { results.push_back(r); });
        drain(runner, results);
        ASSERT_EQ(results.size(), 1u) << c.name;
        ASSERT_TRUE(results[0].ok()) << c.name << ": " << results[0].error().description.toStdString();
        EXPECT_TRUE(results[0].value().after.startsWith(input)) << c.name;
        const QImage shown = renderPage(results[0].value().after, 0);
        ASSERT_FALSE(shown.isNull()) << c.name;
        // Rendered at 1 pixel per point, y down.
        const QColor pixel = shown.pixelColor(int(c.probe.x()), int(200 - c.probe.y()));
        // JPEG is lossy and rendering may round, so the channel differences are summed and may
        // reach 89. Red, blue and white are 510 apart by the same sum and cannot be confused.
        EXPECT_LT(std::abs(pixel.red() - c.expected.red()) + std::abs(pixel.green() - c.expected.green())
                      + std::abs(pixel.blue() - c.expected.blue()),
                  90)
            << c.name << " " << pixel.name().toStdString();
    }
}

TEST(InPageEditRunner, textTypedIntoANewBlockIsAddedToThePage)
{
    if (!hasTool("mutool"))
        GTEST_SKIP() << "mutool is not installed";
    const QByteArray input = helloPage();
    // A click on an empty spot of a 612 x 792 page. The block has no old lines, so the request
    // only adds text.
    const PageTextBlock block = makeEmptyTextBlock(QRectF(0, 0, 612, 792), 0, QPointF(72, 400));
    const auto request = makeTextEditRequest(block, newText(QStringLiteral("Added later"), block.pageRect));
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->removeRegions.isEmpty());
    InPageEditRunner runner(QStringLiteral("test"));
    std::vector<Outcome> results;
    runner.enqueue(input, std::nullopt, textEditJob(*request, std::nullopt),
                   [&results](const Outcome& r) { results.push_back(r); });
    drain(runner, results);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].ok()) << results[0].error().description.toStdString();
    const QString text = mutoolText(results[0].value().after, 1);
    EXPECT_TRUE(text.contains("Added later")) << text.toStdString();
    // The old text must survive, since an added block removes nothing.
    EXPECT_TRUE(text.contains("Hello World")) << text.toStdString();
}

namespace {

QFont commitFont(const char* family, double points, bool bold = false, bool italic = false)
{
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// The runs a laid-out document holds, paragraphs and line breaks as "\n".
AttributedText runsOfDocument(const QTextDocument& document)
{
    AttributedText text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A new paragraph becomes a "\n" in the style of the run before it. This reads the last
        // run, so the first paragraph of the document must not be empty; the texts used below all
        // begin with words.
        if (block != document.begin())
            text.append(TextRun{QStringLiteral("\n"), text.runs.last().font, text.runs.last().color});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            QString chunk = it.fragment().text();
            // Qt stores a line break inside a paragraph as U+2028, which would not compare equal
            // to the "\n" of the source text.
            chunk.replace(QChar::LineSeparator, QLatin1Char('\n'));
            text.append(TextRun{chunk, format.font(), format.foreground().color()});
        }
    }
    return text;
}

} // namespace

TEST(TextEditRequest, everyRunKeepsItsFontSizeTraitsAndColourInPagePoints)
{
    struct Case {
        const char* name;
        AttributedText text;
    };
    AttributedText plain;
    plain.append(TextRun{QStringLiteral("Invoice due in April"), commitFont("DejaVu Sans", 14), Qt::black});
    AttributedText boldWord;
    boldWord.append(TextRun{QStringLiteral("Invoice due in "), commitFont("DejaVu Serif", 12), Qt::black});
    boldWord.append(TextRun{QStringLiteral("April"), commitFont("DejaVu Serif", 12, true), QColor(200, 0, 0)});
    // A fractional size, to catch rounding to whole points on the way into the document.
    boldWord.append(TextRun{QStringLiteral(" now"), commitFont("DejaVu Serif", 9.5, false, true), Qt::blue});
    AttributedText paragraphs;
    paragraphs.append(TextRun{QStringLiteral("First line\nSecond "), commitFont("DejaVu Sans", 18), Qt::black});
    paragraphs.append(TextRun{QStringLiteral("line"), commitFont("DejaVu Sans", 18, true), Qt::black});
    paragraphs.lineSpacing = 3;
    const Case cases[] = {{"one style", plain}, {"a bold red word and a small italic", boldWord},
                          {"two paragraphs with line spacing", paragraphs}};
    for (const Case& c : cases) {
        TextEditCommitResult result;
        result.attributedText = c.text;
        result.pageFrame = QRectF(72, 600, 400, 20);
        const auto request = makeTextEditRequest(helloBlock(), result);
        ASSERT_TRUE(request && request->patchText) << c.name;
        const AttributedText written = runsOfDocument(*request->patchText);
        EXPECT_EQ(written.string(), c.text.string()) << c.name;
        // Adjacent pieces of equal style must end up as one run. If the newline in "First
        // line\nSecond " starts a new paragraph, its three pieces have to join again for the count
        // to match.
        ASSERT_EQ(written.runs.size(), c.text.runs.size()) << c.name;
        for (qsizetype i = 0; i < written.runs.size(); ++i) {
            const QFont& want = c.text.runs[i].font;
            const QFont& got = written.runs[i].font;
            EXPECT_EQ(got.family(), want.family()) << c.name << " run " << i;
            EXPECT_DOUBLE_EQ(got.pointSizeF(), want.pointSizeF()) << c.name << " run " << i;
            EXPECT_EQ(got.bold(), want.bold()) << c.name << " run " << i;
            EXPECT_EQ(got.italic(), want.italic()) << c.name << " run " << i;
            EXPECT_EQ(written.runs[i].color, c.text.runs[i].color) << c.name << " run " << i;
        }
        const QTextBlockFormat paragraph = request->patchText->begin().blockFormat();
        // Only the last case sets a line spacing. The others must not carry this line height type,
        // or their paragraphs would be spaced differently from what was typed.
        EXPECT_EQ(paragraph.lineHeightType() == QTextBlockFormat::LineDistanceHeight, bool(c.text.lineSpacing))
            << c.name;
    }
}

TEST(TextEditRequest, heightIsMeasuredInPagePointsAndOnlyScreenSizedOverhangsWiden)
{
    // One line in points is about 1.2 times the font size, whatever the
    // screen's density; the box grows down to hold it.
    struct Height {
        double points;
    };
    for (const Height& c : {Height{10}, Height{20}, Height{40}}) {
        TextEditCommitResult result;
        AttributedText text;
        text.append(TextRun{QStringLiteral("Tall"), commitFont("DejaVu Sans", c.points), Qt::black});
        result.attributedText = text;
        // Starts only 2 points high, so the resulting height comes from the measured text and not
        // from the frame.
        result.pageFrame = QRectF(72, 700, 300, 2);
        const auto request = makeTextEditRequest(helloBlock(), result);
        ASSERT_TRUE(request);
        // Four points of the frame's height are not part of the line and come off first. The
        // bounds are then 10 to 15 points for size 10, 20 to 28 for size 20 and 40 to 54 for size
        // 40.
        const double line = request->patchFrame.height() - 4;
        EXPECT_GE(line, c.points) << c.points;
        EXPECT_LE(line, c.points * 1.3 + 2) << c.points;
    }

    // The widest line against the box: a few percent over is the screen's
    // measuring and the line stays whole; far over, the box holds and wraps.
    AttributedText line;
    line.append(TextRun{QStringLiteral("Invoice due in April"), commitFont("DejaVu Sans", 12), Qt::black});
    TextEditCommitResult probe;
    probe.attributedText = line;
    probe.pageFrame = QRectF(72, 700, 1000, 20);
    // In a box 1000 points wide nothing wraps, so the ideal width is that of the whole sentence on
    // one line.
    const double natural = makeTextEditRequest(helloBlock(), probe)->patchText->idealWidth();
    // Keeps the narrowest box below clear of the minimum width of 40 checked in the first test: 60
    // * 2 / 3 = 40. Otherwise that box could be widened for the wrong reason.
    ASSERT_GT(natural, 60);
    struct Case {
        const char* name;
        double boxWidth;
        bool widened;
    };
    // For a natural width of 120 the boxes would be 130, about 116.5 and 80 points wide. Only the
    // middle one is close enough to be widened, to between 120 and 122.
    const Case cases[] = {
        {"roomier box kept", natural + 10, false},
        {"box 3% short widened", natural / 1.03, true},
        {"box a third short wraps", natural * 2 / 3, false},
    };
    for (const Case& c : cases) {
        TextEditCommitResult result = probe;
        result.pageFrame = QRectF(72, 700, c.boxWidth, 20);
        const auto request = makeTextEditRequest(helloBlock(), result);
        ASSERT_TRUE(request) << c.name;
        // One 12-point line is well under 24 points high and two lines are over it, so the height
        // tells whether the text wrapped.
        const int lines = request->patchText->documentLayout()->documentSize().height() > 12 * 2 ? 2 : 1;
        if (c.widened) {
            EXPECT_GE(request->patchFrame.width(), natural) << c.name;
            EXPECT_LE(request->patchFrame.width(), natural + 2) << c.name;
            EXPECT_EQ(lines, 1) << c.name;
        } else {
            EXPECT_DOUBLE_EQ(request->patchFrame.width(), c.boxWidth) << c.name;
            EXPECT_EQ(lines, c.boxWidth > natural ? 1 : 2) << c.name;
        }
    }
}
