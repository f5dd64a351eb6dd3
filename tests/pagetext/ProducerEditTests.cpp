/*
 * Replaces a word in PDFs made by four different writers and checks that the rest of the document
 * survives. A producer function returns finished PDF bytes, or an empty array on failure; the
 * parameterized test skips a producer whose program is absent and hands the bytes to editBravo.
 * There the bytes are normalized first, and the search, the edit and the comparisons all work on
 * that normalized data. External tools and a fresh parse then judge the result. A separate test
 * covers a line set in a font without widths.
 */
#include "pagetext/PDFTextEditEngine.h"
#include "platform/pdf/PdfSelection.h"

#include "ExternalTools.h"

#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QBuffer>
#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;
using Engine = PDFTextEditEngine;

namespace {

// Each producer writes page 1 "Alpha Bravo" and page 2 "Charlie".
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray fromGhostscript()
{
    // The directory is deleted when dir goes out of scope, so the PDF has to be read into memory
    // before the return. PostScript's showpage keeps the current font, which is why page 2 needs
    // no second setfont.
    QTemporaryDir dir;
    const QString ps = saveTo(dir, "in.ps",
                              "%!PS\n/Helvetica findfont 24 scalefont setfont\n72 700 moveto (Alpha Bravo) show showpage\n"
                              "72 700 moveto (Charlie) show showpage\n");
    const QString out = dir.filePath("out.pdf");
    if (runTool("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-sOutputFile=" + out, ps}).exitCode != 0)
        return {};
    return readFile(out);
}

QByteArray fromQt()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // At 72 dots per inch one unit is one point, so the pixel size of 24 gives 24-point text.
        // The inner scope destroys the painter first and the writer next; the PDF is complete only
        // then, so buffer.data() must come after it.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(72);
        QPainter painter(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(24);
        painter.setFont(font);
        painter.drawText(QPointF(72, 100), QStringLiteral("Alpha Bravo"));
        writer.newPage();
        painter.drawText(QPointF(72, 100), QStringLiteral("Charlie"));
    }
    return buffer.data();
}

QByteArray fromPdfTeX()
{
    QTemporaryDir dir;
    saveTo(dir, "doc.tex",
           "\\documentclass{article}\\pagestyle{empty}\\begin{document}\\Huge Alpha Bravo\\newpage Charlie\\end{document}\n");
    QProcess p;
    // doc.tex is a relative name and the PDF is written to the working directory, so both depend
    // on this call.
    p.setWorkingDirectory(dir.path());
    p.start("pdflatex", {"-interaction=batchmode", "doc.tex"});
    // -1 waits without a time limit; a false result also covers a program that could not be
    // started.
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return {};
    return readFile(dir.filePath("doc.pdf"));
}

QByteArray fromLibreOffice()
{
    QTemporaryDir dir;
    saveTo(dir, "doc.html", "<html><body><h1>Alpha Bravo</h1><p style=\"page-break-before: always\">Charlie</p></body></html>");
    // The program goes by either name; soffice is preferred, and the test has already checked that
    // one of the two exists.
    const QString program = hasTool("soffice") ? "soffice" : "libreoffice";
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(program, {"--headless", "--convert-to", "pdf", "--outdir", dir.path(), dir.filePath("doc.html")});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return {};
    return readFile(dir.filePath("doc.pdf"));
}

// An empty tools list means that the producer needs no program. The name becomes part of the
// test's name, for which GoogleTest wants letters, digits and underscores only.
struct Producer {
    const char* name;
    QStringList tools; // any one of them
    QByteArray (*make)();
};

// Returns void because the ASSERT macros require it. A failed one leaves only this function, not
// the calling test, so the call stands last there.
void editBravo(const QByteArray& produced)
{
    auto normalized = Engine::openNormalized(produced, std::nullopt);
    ASSERT_TRUE(normalized.ok()) << Engine::description(normalized.error()).toStdString();
    // Later steps use these bytes and not the produced ones: the prefix check below can hold only
    // against what apply was given.
    const QByteArray input = normalized.value().data;
    auto doc = PdfDocument::openData(input);
    ASSERT_TRUE(doc.ok());
    ASSERT_GE(doc.value().pageCount(), 2);
    const QList<PdfSelection> found = doc.value().findString(QStringLiteral("Bravo"));
    ASSERT_FALSE(found.isEmpty());
    const QRectF bravo = found.first().bounds(doc.value().page(0));
    ASSERT_FALSE(bravo.isEmpty());
    // renderPage counts pages from 0 and mutoolText from 1, so this is the page with Charlie.
    const QImage otherBefore = renderPage(input, 1);

    Engine::EditRequest request;
    request.removeRegions = {bravo};
    request.patchText = patchText(QStringLiteral("Delta"));
    // The frame reaches 4 points beyond the removed word above and below and has a fixed width, so
    // the new text need not fit the old word's box.
    request.patchFrame = QRectF(bravo.x(), bravo.y() - 4, 150, bravo.height() + 8);
    auto result = Engine::apply(request, input);
    ASSERT_TRUE(result.ok()) << Engine::description(result.error()).toStdString();
    EXPECT_TRUE(result.value().startsWith(input));
    EXPECT_TRUE(qpdfChecks(result.value()));
    const QString text = mutoolText(result.value(), 1);
    EXPECT_FALSE(text.contains("Bravo")) << text.toStdString();
    EXPECT_TRUE(text.contains("Alpha")) << text.toStdString();
    EXPECT_TRUE(text.contains("Delta")) << text.toStdString();
    EXPECT_EQ(renderPage(result.value(), 1), otherBefore);

    // The replacement stands where the removed word stood, the right way up.
    auto edited = PdfDocument::openData(result.value());
    ASSERT_TRUE(edited.ok());
    const QList<PdfSelection> delta = edited.value().findString(QStringLiteral("Delta"));
    ASSERT_FALSE(delta.isEmpty());
    const QRectF placed = delta.first().bounds(edited.value().page(0));
    EXPECT_NEAR(placed.left(), bravo.left(), 4);
    // If a flip left in the page's matrix still applied to the patch, the word would land mirrored
    // in the other half of the page and miss this band around the old one.
    EXPECT_TRUE(placed.intersects(bravo.adjusted(-2, -8, 2, 8))) << placed.y() << " vs " << bravo.y();
}

} // namespace

class ProducerEdit : public ::testing::TestWithParam<Producer> {};

TEST_P(ProducerEdit, replacesOneWordAndLeavesTheOtherPageAlone)
{
    const Producer& producer = GetParam();
    DAVU_REQUIRE_TOOLS("qpdf", "mutool"); // check the result
    bool available = producer.tools.isEmpty();
    for (const QString& tool : producer.tools)
        available = available || hasTool(tool);
    if (!available)
        GTEST_SKIP() << producer.name << " is not installed";
    const QByteArray produced = producer.make();
    // A missing program skips the test, but one that is installed and yields no bytes fails it, so
    // a broken producer does not go unnoticed.
    ASSERT_FALSE(produced.isEmpty()) << producer.name << " produced nothing";
    editBravo(produced);
}

// These run as Producers/ProducerEdit with the producer's name at the end, apart from the plain
// ProducerEdit test below.
INSTANTIATE_TEST_SUITE_P(Producers, ProducerEdit,
                         ::testing::Values(Producer{"Ghostscript", {"gs"}, fromGhostscript}, Producer{"Qt", {}, fromQt},
                                           Producer{"pdfTeX", {"pdflatex"}, fromPdfTeX},
                                           Producer{"LibreOffice", {"soffice", "libreoffice"}, fromLibreOffice}),
                         [](const auto& info) { return std::string(info.param.name); });

// A whole line of Helvetica that Ghostscript leaves unembedded and without
// widths: every glyph of it goes, and nothing of it stays in the text.
TEST(ProducerEdit, removesEveryGlyphOfAGhostscriptLineWithoutWidths)
{
    DAVU_REQUIRE_TOOLS("gs", "mutool");
    QTemporaryDir dir;
    const QString ps = saveTo(dir, "line.ps",
                              "%!PS\n/Helvetica findfont 14 scalefont setfont\n72 700 moveto (This line has a comment.) "
                              "show\n72 600 moveto (Second line stays.) show\nshowpage\n");
    const QString out = dir.filePath("out.pdf");
    ASSERT_EQ(runTool("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-sOutputFile=" + out, ps})
                  .exitCode,
              0);
    auto normalized = Engine::openNormalized(readFile(out), std::nullopt);
    ASSERT_TRUE(normalized.ok());
    const QByteArray input = normalized.value().data;
    auto doc = PdfDocument::openData(input);
    ASSERT_TRUE(doc.ok());
    const QList<PdfSelection> found = doc.value().findString(QStringLiteral("This line has a comment."));
    ASSERT_FALSE(found.isEmpty());
    const QRectF line = found.first().bounds(doc.value().page(0));

    Engine::EditRequest request;
    // The region is the box found for the whole sentence; the other line has its baseline 100
    // points lower and must stay.
    request.removeRegions = {line};
    request.patchText = patchText(QStringLiteral("Fresh words"));
    request.patchFrame = QRectF(line.x(), line.y() - 4, 300, line.height() + 8);
    auto result = Engine::apply(request, input);
    ASSERT_TRUE(result.ok()) << Engine::description(result.error()).toStdString();
    QString text = mutoolText(result.value(), 1);
    EXPECT_TRUE(text.contains("Fresh words")) << text.toStdString();
    EXPECT_TRUE(text.contains("Second line stays.")) << text.toStdString();
    // With both expected strings cut out, even a single glyph left over from the removed line
    // makes the remainder non-empty.
    text.remove("Fresh words").remove("Second line stays.");
    EXPECT_TRUE(text.trimmed().isEmpty()) << text.toStdString();
}
