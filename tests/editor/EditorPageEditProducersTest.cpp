// In-page edits end to end on files other programs wrote: a line edited
// through the text-edit tool and saved, a picture replaced, on upright and
// turned pages, checked with outside readers.
#include "doctools/TextConversions.h"
#include "doctools/ToolRun.h"
#include "model/AnnotationStore.h"
#include "pageedit/InPageEditRunner.h"
#include "pageedit/InlineImageEditor.h"
#include "pageedit/TextEditToolController.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfPage.h"

#include "editor/PageEditPieces.h"
#include "support/ExternalTools.h"
#include "support/RawObjectsPdf.h"
#include "support/TempEnvironment.h"
#include "support/EventWait.h"

#include <QPainter>
#include <QPdfWriter>
#include <QTextEdit>
#include <QThread>

#include <gtest/gtest.h>

using namespace davu;

namespace {

QByteArray producersReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void producersWriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Two lines of PostScript text through Ghostscript's PDF writer.
QByteArray producersGhostscript(const QString& dir)
{
    producersWriteFile(dir + "/page.ps",
                       "%!PS\n/Times-Roman findfont 14 scalefont setfont\n72 700 moveto (Invoice due in March) show\n"
                       "72 600 moveto (Thank you for your order) show\nshowpage\n");
    test::runTool("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite", "-sOutputFile=" + dir + "/gs.pdf",
                         dir + "/page.ps"});
    return producersReadFile(dir + "/gs.pdf");
}

// The same page, turned a quarter by qpdf.
QByteArray producersGhostscriptTurned(const QString& dir)
{
    producersWriteFile(dir + "/upright.pdf", producersGhostscript(dir));
    test::runTool("qpdf", {"--rotate=+90:1", dir + "/upright.pdf", dir + "/turned.pdf"});
    return producersReadFile(dir + "/turned.pdf");
}

// Qt's own PDF writer: an embedded font subset, drawn at 72 dots per inch so
// that page points are painter units; y grows down from the page's top.
QByteArray producersQtWriter(const QString& dir, const std::function<void(QPainter&)>& draw)
{
    const QString path = dir + "/qt.pdf";
    {
        QPdfWriter writer(path);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setCreator(QStringLiteral("Qt"));
        QPainter painter(&writer);
        draw(painter);
    }
    return producersReadFile(path);
}

QByteArray producersQtText(const QString& dir)
{
    return producersQtWriter(dir, [](QPainter& p) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(14);
        p.setFont(font);
        p.drawText(QPointF(72, 842 - 700), QStringLiteral("Invoice due in March"));
        p.drawText(QPointF(72, 842 - 600), QStringLiteral("Thank you for your order"));
    });
}

// A red picture 200 x 100 points with its lower left at (100, 500) on an A4 page.
QByteArray producersQtPicture(const QString& dir)
{
    return producersQtWriter(dir, [](QPainter& p) {
        QImage red(40, 20, QImage::Format_RGB32);
        red.fill(Qt::red);
        p.drawImage(QRectF(100, 842 - 600, 200, 100), red);
    });
}

} // namespace

TEST(EditorPageEditProducers, ALineEditedThroughTheToolIsOneUpdateThatSavesUndoesAndReads)
{
    DAVU_REQUIRE_TOOLS("gs", "qpdf", "pdftotext");
    struct Case {
        const char* name;
        std::function<QByteArray(const QString&)> make;
    };
    const Case cases[] = {
        {"Ghostscript", producersGhostscript},
        {"Ghostscript, page turned a quarter", producersGhostscriptTurned},
        {"Qt's PDF writer", producersQtText},
    };
    for (const Case& c : cases) {
        test::PageEditPieces run;
        const QByteArray made = c.make(run.env.root());
        ASSERT_FALSE(made.isEmpty()) << c.name;
        const QString path = run.open(QStringLiteral("made.pdf"), made);
        const QByteArray original = run.pageEdits.documentBytes();
        TextEditToolController& tool = run.useTool();
        std::optional<PageTextBlock> line;
        for (const PageTextBlock& block : tool.blocksForPage(0))
            if (block.text.contains("March"))
                line = block;
        ASSERT_TRUE(line) << c.name;

        // A click on the line, as a user does it.
        run.click(line->lineRects.first().center());
        ASSERT_TRUE(tool.textEditor()) << c.name;
        QTextEdit* text = tool.textEditor()->textView();
        EXPECT_EQ(text->toPlainText(), "Invoice due in March") << c.name;
        text->setPlainText(QStringLiteral("Invoice due in April"));
        run.commit(text);
        run.settle();
        ASSERT_TRUE(run.session.hasEdits) << c.name;

        // The old file untouched, then one incremental update.
        const QByteArray edited = run.pageEdits.documentBytes();
        EXPECT_TRUE(edited.startsWith(original)) << c.name;
        EXPECT_EQ(edited.count("%%EOF"), original.count("%%EOF") + 1) << c.name;
        EXPECT_EQ(run.session.pdfDocument.page(0).rotation(), PdfDocument::openData(made).value().page(0).rotation())
            << c.name;

        run.save.saveCommandAfterLoad();
        EXPECT_FALSE(run.session.hasEdits) << c.name;
        const QString words = QString::fromUtf8(test::runTool("pdftotext", {path, "-"}).out);
        EXPECT_TRUE(words.contains("April")) << c.name << ": " << words.toStdString();
        EXPECT_FALSE(words.contains("March")) << c.name << ": " << words.toStdString();
        EXPECT_TRUE(words.contains("Thank you for your order")) << c.name << ": " << words.toStdString();
        EXPECT_EQ(test::runTool("qpdf", {"--check", path}).exitCode, 0) << c.name;

        // Undo gives back exactly the bytes the edit started from.
        ASSERT_TRUE(run.store().undoManager().canUndo()) << c.name;
        run.store().undoManager().undo();
        run.settle();
        EXPECT_EQ(run.pageEdits.documentBytes(), original) << c.name;
        EXPECT_TRUE(run.pageText().contains("March")) << c.name;
    }
}

TEST(EditorPageEditProducers, AGhostscriptLineEditedThroughTheToolIsSavedIntoTheFile)
{
    if (!test::hasTool("gs") || !test::hasTool("pdftotext") || !test::hasTool("qpdf"))
        GTEST_SKIP() << "Ghostscript, pdftotext or qpdf is missing";
    test::PageEditPieces run;
    const QByteArray made = producersGhostscript(run.env.root());
    ASSERT_FALSE(made.isEmpty());
    const QString path = run.open(QStringLiteral("invoice.pdf"), made);
    TextEditToolController& tool = run.useTool();
    const std::optional<PageTextBlock> block = tool.blockAt(0, QPointF(100, 704));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->text, "Invoice due in March");
    run.click(QPointF(100, 704));
    ASSERT_TRUE(tool.textEditor());
    tool.textEditor()->textView()->setPlainText(QStringLiteral("Invoice due in April"));
    tool.textEditor()->commit();
    run.settle();
    ASSERT_TRUE(run.session.hasEdits);
    run.save.saveCommandAfterLoad();
    EXPECT_FALSE(run.session.hasEdits);

    const test::ToolRun text = test::runTool("pdftotext", {path, "-"});
    const QString words = QString::fromUtf8(text.out);
    EXPECT_TRUE(words.contains("April")) << words.toStdString();
    EXPECT_FALSE(words.contains("March")) << words.toStdString();
    EXPECT_TRUE(words.contains("Thank you for your order")) << words.toStdString();
    EXPECT_EQ(test::runTool("qpdf", {"--check", path}).exitCode, 0);
}

TEST(EditorPageEditProducers, APictureReplacedThroughTheToolShowsInTheSavedFile)
{
    DAVU_REQUIRE_TOOLS("qpdf", "pdftoppm");
    for (const int turn : {0, 90}) {
        test::PageEditPieces run;
        QByteArray made = producersQtPicture(run.env.root());
        ASSERT_FALSE(made.isEmpty());
        if (turn) {
            producersWriteFile(run.env.root() + "/upright.pdf", made);
            test::runTool("qpdf", {"--rotate=+90:1", run.env.root() + "/upright.pdf", run.env.root() + "/turned.pdf"});
            made = producersReadFile(run.env.root() + "/turned.pdf");
        }
        const QString path = run.open(QStringLiteral("made.pdf"), made);
        TextEditToolController& tool = run.useTool(TextEditToolController::Mode::editImage);
        ASSERT_EQ(tool.imagesForPage(0).size(), 1u) << turn;
        const QRectF where = tool.imagesForPage(0).front().rect;
        EXPECT_NEAR(where.left(), 100, 1) << turn;
        EXPECT_NEAR(where.top(), 500, 1) << turn;
        run.click(where.center());
        ASSERT_TRUE(tool.imageEditor()) << turn;
        QImage blue(30, 30, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        tool.imageEditor()->replaceWith(blue);
        tool.imageEditor()->done();
        run.settle();
        ASSERT_TRUE(run.session.hasEdits) << turn;
        run.save.saveCommandAfterLoad();
        EXPECT_EQ(test::runTool("qpdf", {"--check", path}).exitCode, 0) << turn;

        // pdftoppm draws the saved page as displayed, 1 pixel a point.
        const QString prefix = run.env.root() + QStringLiteral("/shown");
        ASSERT_EQ(test::runTool("pdftoppm", {"-r", "72", "-png", "-singlefile", path, prefix}).exitCode, 0);
        const QImage page(prefix + QStringLiteral(".png"));
        ASSERT_FALSE(page.isNull()) << turn;
        const QPointF centre = run.session.pdfDocument.page(0).viewTransform().map(where.center());
        const QColor pixel = page.pixelColor(centre.toPoint());
        EXPECT_GT(pixel.blue(), 180) << turn << " " << pixel.name().toStdString();
        EXPECT_LT(pixel.red(), 80) << turn << " " << pixel.name().toStdString();
    }
}

TEST(EditorPageEditProducers, ALineOfARecognisedScanIsPaintedOverAndRetyped)
{
    DAVU_REQUIRE_TOOLS("tesseract", "qpdf", "pdftotext");
    test::PageEditPieces run;
    // A scan: the page is one picture of printed lines, 3 pixels a point, no text layer.
    const QByteArray made = producersQtWriter(run.env.root(), [](QPainter& p) {
        QImage scan(595 * 3, 842 * 3, QImage::Format_RGB32);
        scan.fill(Qt::white);
        {
            QPainter ink(&scan);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(16 * 3);
            ink.setFont(font);
            ink.setPen(Qt::black);
            ink.drawText(QPointF(72 * 3, (842 - 700) * 3), QStringLiteral("Invoice due in March"));
            ink.drawText(QPointF(72 * 3, (842 - 600) * 3), QStringLiteral("Thank you for your order"));
        }
        p.drawImage(QRectF(0, 0, 595, 842), scan);
    });
    ASSERT_FALSE(made.isEmpty());
    const QString path = run.open(QStringLiteral("made.pdf"), made);
    const QByteArray original = run.pageEdits.documentBytes();
    TextEditToolController* tool = &run.useTool();
    tool->blocksForPage(0);
    test::waitFor([&] { return !tool->ocr().isInFlight(0); });
    QCoreApplication::processEvents();
    std::optional<PageTextBlock> line;
    for (const PageTextBlock& block : tool->blocksForPage(0))
        if (block.text.contains("March"))
            line = block;
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->isScanned);
    run.click(line->pageRect.center());
    ASSERT_TRUE(tool->textEditor());
    tool->textEditor()->textView()->setPlainText(QStringLiteral("Invoice due in April"));
    tool->textEditor()->commit();
    run.settle();
    ASSERT_TRUE(run.session.hasEdits);
    EXPECT_TRUE(run.pageEdits.documentBytes().startsWith(original));
    run.save.saveCommandAfterLoad();
    const QString words = QString::fromUtf8(test::runTool("pdftotext", {path, "-"}).out);
    EXPECT_TRUE(words.contains("Invoice due in April")) << words.toStdString();
    EXPECT_EQ(test::runTool("qpdf", {"--check", path}).exitCode, 0);
    // The old words are painted over in the page's colour.
    const PdfDocument saved = PdfDocument::openFile(path).value();
    const QImage shown = saved.page(0).render(QRectF(), 1).value();
    const QRectF old = saved.page(0).viewTransform().mapRect(line->lineRects.first());
    int dark = 0;
    for (int x = int(old.left()) + 60; x < int(old.right()); ++x)
        dark += qGray(shown.pixel(x, int(old.center().y()))) < 100;
    EXPECT_LT(dark, 40);
}

namespace {

// Replaces the line reading `was` on page 1 through the text-edit tool, as a
// user does it, and waits for the edit. False when no such line is offered.
bool replaceLine(test::PageEditPieces& run, const QString& was, const QString& now)
{
    QTextEdit* text = run.openLine(was, true);
    if (!text)
        return false;
    text->setPlainText(now);
    run.commit(text);
    run.settle();
    return run.session.hasEdits;
}

// A line of Helvetica that Ghostscript writes without embedding the font
// and without widths: only the face MuPDF draws it with gives the glyphs'
// places.
QByteArray producersGhostscriptHelvetica(const QString& dir)
{
    producersWriteFile(dir + "/line.ps", "%!PS\n/Helvetica findfont 14 scalefont setfont\n"
                                         "72 700 moveto (This line has a comment.) show\nshowpage\n");
    test::runTool("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite", "-sOutputFile=" + dir + "/gsline.pdf",
                         dir + "/line.ps"});
    return producersReadFile(dir + "/gsline.pdf");
}

QByteArray producersQtLine(const QString& dir)
{
    return producersQtWriter(dir, [](QPainter& p) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(14);
        p.setFont(font);
        p.drawText(QPointF(72, 842 - 700), QStringLiteral("This line has a comment."));
    });
}

// Our own text-to-PDF conversion of a one-line text file.
QByteArray producersTextToPdf(const QString& dir)
{
    producersWriteFile(dir + "/line.txt", "This line has a comment.\n");
    davu::ToolRun run;
    if (!typesetTextToPDF(run, dir + "/line.txt", 12).ok())
        return {};
    const ToolResult<davu::PublishedOutputs> published = run.publish();
    if (!published.ok() || published.value().paths.size() != 1)
        return {};
    return producersReadFile(published.value().paths.front());
}

} // namespace

// A replaced line leaves not one glyph of the old one behind, in the saved
// file's text or on its page, whichever program wrote the line.
TEST(EditorPageEditProducers, AReplacedLineLeavesNothingOfTheOldOne)
{
    DAVU_REQUIRE_TOOLS("gs", "pdftotext");
    struct Case {
        const char* name;
        std::function<QByteArray(const QString&)> make;
    };
    const Case cases[] = {
        {"Ghostscript, Helvetica left out", producersGhostscriptHelvetica},
        {"Qt's PDF writer", producersQtLine},
        {"our text-to-PDF", producersTextToPdf},
    };
    for (const Case& c : cases) {
        test::PageEditPieces run;
        const QByteArray made = c.make(run.env.root());
        ASSERT_FALSE(made.isEmpty()) << c.name;
        const QString path = run.open(QStringLiteral("made.pdf"), made);
        ASSERT_TRUE(replaceLine(run, QStringLiteral("This line has a comment."), QStringLiteral("Fresh words")))
            << c.name;
        run.save.saveCommandAfterLoad();
        ASSERT_FALSE(run.session.hasEdits) << c.name;
        QString words = QString::fromUtf8(test::runTool("pdftotext", {path, "-"}).out);
        EXPECT_TRUE(words.contains("Fresh words")) << c.name << ": " << words.toStdString();
        // Nothing else is left: no word, no end of a word.
        words.remove(QStringLiteral("Fresh words"));
        EXPECT_TRUE(words.trimmed().isEmpty()) << c.name << ": " << words.toStdString();
        EXPECT_FALSE(run.pageText().contains(QStringLiteral("ment"))) << c.name;
    }
}

// A file attached to the page, with its comment and popup, stays one file
// through in-page edits, saves and reopenings. Each retyped word fits the
// box of the line it replaces: a longer one wraps inside that box, as the
// editor shows it, and the next round would not find it as one line.
TEST(EditorPageEditProducers, AnAttachedFileStaysOneThroughEditsAndSaves)
{
    const QByteArray bytes = test::rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> "
        "/Annots [6 0 R 7 0 R] >>",
        test::rawStream("BT /F1 14 Tf 72 700 Td (First) Tj ET"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Type /Annot /Subtype /FileAttachment /Rect [300 500 320 520] /F 4 /Name /Paperclip /NM (fa-1) "
        "/Contents (see the file) /Popup 7 0 R /FS << /Type /Filespec /F (a.txt) /UF (a.txt) /EF << /F 8 0 R >> >> >>",
        "<< /Type /Annot /Subtype /Popup /Rect [320 500 480 580] /Parent 6 0 R >>",
        test::rawStream("attached bytes", "/Type /EmbeddedFile"),
    });
    test::PageEditPieces run;
    const QString path = run.env.root() + QStringLiteral("/attached.pdf");
    QByteArray current = bytes;
    const QStringList lines{QStringLiteral("First"), QStringLiteral("Other"), QStringLiteral("Third")};
    for (int round = 0; round + 1 < lines.size(); ++round) {
        SCOPED_TRACE(round);
        // Opened again from the saved file, as a user reopens it.
        run.open(QStringLiteral("attached.pdf"), current);
        ASSERT_TRUE(replaceLine(run, lines[round], lines[round + 1]));
        run.save.saveCommandAfterLoad();
        ASSERT_FALSE(run.session.hasEdits);
        current = producersReadFile(path);
        const PdfDocument saved = PdfDocument::openData(current).value();
        QStringList kinds;
        QStringList comments;
        for (const PdfAnnotation& a : saved.page(0).annotations()) {
            kinds << a.type();
            if (a.type() == QLatin1String("FileAttachment"))
                comments << a.contents();
        }
        kinds.sort();
        EXPECT_EQ(kinds, (QStringList{"FileAttachment", "Popup"}));
        EXPECT_EQ(comments, QStringList{"see the file"});
        EXPECT_TRUE(saved.page(0).string().contains(lines[round + 1])) << saved.page(0).string().toStdString();
    }
}
