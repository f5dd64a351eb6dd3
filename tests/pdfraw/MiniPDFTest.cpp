/*
 * Tests the import of a page from one PDF into another as a form XObject, and the rendering of a
 * QTextDocument to the one-page PDF that can feed such an import. The import tests give
 * importMiniPDFPage a writer over the target and a map from source to target object numbers; most
 * then parse what the writer finishes and look up the form by the returned number. The map carries
 * state from one import to the next, so it belongs to one source and one writer. The rendering
 * tests also measure the output with outside programs.
 */
#include "RawPdfBuilder.h"
#include "pdfraw/MiniPDF.h"
#include "support/ExternalTools.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace davu;
using davu::test::RawPdfBuilder;
using davu::test::parseOk;

namespace {

// A mini-PDF: two pages sharing font 10, which refers back to the resources
// (a cycle) and to a missing object 40.
QByteArray miniPdf(const QByteArray& page1Contents, const QByteArray& page1Extra = {})
{
    // The arguments are pasted into the first page, object 3. The extra text follows that page's
    // own /Resources, so passing another /Resources produces a duplicate key.
    RawPdfBuilder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    b.object(3, "<< /Type /Page /MediaBox [0 0 200 50] /Contents " + page1Contents + " /Resources 9 0 R " + page1Extra + " >>");
    b.object(4, "<< /Type /Page /MediaBox 12 0 R /Contents 6 0 R /Resources << /Font << /F1 10 0 R >> >> >>");
    // The eight bytes are not a valid zlib stream, so an import that tried to decode them could
    // not hand back the same data.
    b.object(5, "<< /Length 8 /Filter /FlateDecode /DecodeParms 13 0 R >>\nstream\nxxxxxxxx\nendstream");
    b.object(6, "<< /Length 3 >>\nstream\nq Q\nendstream");
    b.object(9, "<< /Font << /F1 10 0 R >> >>");
    b.object(10, "<< /Type /Font /Back 9 0 R /Missing 40 0 R >>");
    // An array, not a stream. It gives the second page its media box by reference, and other cases
    // point /Contents at it to supply the wrong type.
    b.object(12, "[0 0 10.5 20]");
    b.object(13, "<< /Predictor 12 >>");
    return b.build();
}

QByteArray target()
{
    return RawPdfBuilder::simpleDocument().build();
}

} // namespace

TEST(MiniPDF, ImportsPagesAsFormXObjects)
{
    const PDFRawFile mini = parseOk(miniPdf("5 0 R"));
    const PDFRawFile tgt = parseOk(target());
    PDFIncrementalWriter writer(tgt, tgt.bytes());
    // Passed to both imports, so that what the first one copied can be found by the second. This
    // is what keeps the shared font to one copy.
    MiniPDFObjectMap map;

    const auto first = importMiniPDFPage(0, mini, writer, map);
    ASSERT_TRUE(first.ok()) << first.error().description().toStdString();
    const auto second = importMiniPDFPage(1, mini, writer, map);
    ASSERT_TRUE(second.ok()) << second.error().description().toStdString();

    const PDFRawFile out = parseOk(writer.finish());
    const PDFRawObject form1 = out.object(first.value()).value().value();
    EXPECT_EQ(form1.dictionary().size(), 9u); // the six keys, /Filter, /DecodeParms and /Length
    EXPECT_EQ(form1.get("Type")->name(), "XObject");
    EXPECT_EQ(form1.get("Subtype")->name(), "Form");
    EXPECT_EQ(form1.get("FormType")->serialized(), "1");
    EXPECT_EQ(form1.get("BBox")->serialized(), "[0 0 200 50]");
    EXPECT_EQ(form1.get("Matrix")->serialized(), "[1 0 0 1 0 0]");
    EXPECT_EQ(form1.get("Filter")->name(), "FlateDecode");
    EXPECT_EQ(form1.streamData(), QByteArray("xxxxxxxx")); // still encoded, as stored
    // A filter parameter held by reference is copied, not left pointing into
    // the mini-PDF's numbering.
    ASSERT_TRUE(form1.get("DecodeParms")->isReference());
    EXPECT_EQ(out.object(form1.get("DecodeParms")->reference().objNum).value()->serialized(), "<< /Predictor 12 >>");

    const PDFRawObject form2 = out.object(second.value()).value().value();
    EXPECT_EQ(form2.get("BBox")->serialized(), "[0 0 10.5 20]"); // resolved reference
    EXPECT_EQ(form2.get("Filter"), nullptr);

    // One copy of the shared font, reached from both forms; its cycle back to
    // the resources ends; the missing object becomes null.
    // Resources held by reference are resolved and copied in place.
    const PDFRawObject resources1 = *form1.get("Resources");
    ASSERT_TRUE(resources1.isDictionary());
    const int64_t font = resources1.get("Font")->get("F1")->reference().objNum;
    EXPECT_EQ(form2.get("Resources")->get("Font")->get("F1")->reference().objNum, font);
    const PDFRawObject fontObj = out.object(font).value().value();
    // /Back leads to a copy of source object 9 that is an object of its own, besides the
    // dictionary placed directly in the form. Its /F1 must return to the same font number, which
    // shows that the cycle closed instead of producing another font.
    const int64_t back = fontObj.get("Back")->reference().objNum;
    EXPECT_EQ(out.object(back).value()->get("Font")->get("F1")->reference().objNum, font);
    EXPECT_TRUE(out.object(fontObj.get("Missing")->reference().objNum).value()->isNull());
    EXPECT_EQ(map.size(), 4u); // 9, 10, 40 and 13
    // The first form gets its number after the objects it depends on. With all mapped numbers
    // below it, the second import cannot have copied anything new.
    for (const auto& [from, to] : map)
        EXPECT_LT(to, first.value());
    EXPECT_GE(std::min(back, font), 4); // above the target's own objects
}

TEST(MiniPDF, ContentsAndMediaBoxRules)
{
    const PDFRawFile tgt = parseOk(target());
    // Here contents belongs to page 0. Object 12 is an array of four numbers, so "12 0 R" is
    // refused like a list of several streams, while "[12 0 R]" has one entry and is refused
    // because that entry is no stream. The missing object 77 counts as absent contents when
    // referenced directly, but as a bad entry inside an array. Page indexes start at 0, so 2 is
    // just past the two pages.
    const struct {
        QByteArray contents;
        QByteArray extra;
        int64_t page;
        std::optional<QString> error;
    } cases[] = {
        {"[6 0 R]", {}, 0, std::nullopt},
        {"6 0 R", "/Resources null", 0, std::nullopt},
        {"[6 0 R 5 0 R]", {}, 0, QStringLiteral("mini-PDF /Contents nhiều stream — ngoài dự kiến")},
        {"[]", {}, 0, QStringLiteral("mini-PDF /Contents nhiều stream — ngoài dự kiến")},
        {"12 0 R", {}, 0, QStringLiteral("mini-PDF /Contents nhiều stream — ngoài dự kiến")},
        {"[12 0 R]", {}, 0, QStringLiteral("mini-PDF /Contents lạ")},
        {"[77 0 R]", {}, 0, QStringLiteral("mini-PDF /Contents lạ")},
        {"77 0 R", {}, 0, QStringLiteral("mini-PDF trang không có /Contents")},
        {"6 0 R", {}, 2, QStringLiteral("mini-PDF không có trang 2")},
        {"6 0 R", {}, -1, QStringLiteral("mini-PDF không có trang -1")},
    };
    for (const auto& c : cases) {
        const PDFRawFile mini = parseOk(miniPdf(c.contents, c.extra));
        // Writer and map are renewed together for each case, since the numbers in the map refer to
        // objects added to that one writer.
        PDFIncrementalWriter writer(tgt, tgt.bytes());
        MiniPDFObjectMap map;
        auto r = importMiniPDFPage(c.page, mini, writer, map);
        SCOPED_TRACE(c.contents.toStdString());
        if (c.error) {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error(), PDFRawError::malformed(*c.error));
        } else {
            ASSERT_TRUE(r.ok()) << r.error().description().toStdString();
            const PDFRawFile out = parseOk(writer.finish());
            EXPECT_EQ(out.object(r.value()).value()->streamData(), QByteArray("q Q"));
        }
    }

    // Missing contents and bad media boxes.
    RawPdfBuilder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] >>");
    // The three pages differ in what they lack: this one has no /Contents, the next has a
    // /MediaBox of three numbers, and the last refers for its /MediaBox to object 9, which is not
    // defined. The expected messages below follow this page order.
    b.object(3, "<< /Type /Page /MediaBox [0 0 1 1] >>");
    b.object(4, "<< /Type /Page /Contents 6 0 R /MediaBox [0 0 1] >>");
    b.object(5, "<< /Type /Page /Contents 6 0 R /MediaBox 9 0 R /Resources 8 0 R >>");
    b.object(6, "<< /Length 0 >>\nstream\n\nendstream");
    const PDFRawFile mini = parseOk(b.build());
    const QString expected[] = {QStringLiteral("mini-PDF trang không có /Contents"),
                                QStringLiteral("mini-PDF thiếu MediaBox"), QStringLiteral("mini-PDF thiếu MediaBox")};
    for (int i = 0; i < 3; ++i) {
        PDFIncrementalWriter writer(tgt, tgt.bytes());
        MiniPDFObjectMap map;
        auto r = importMiniPDFPage(i, mini, writer, map);
        ASSERT_FALSE(r.ok()) << i;
        EXPECT_EQ(r.error(), PDFRawError::malformed(expected[i]));
    }
}

TEST(MiniPDF, LongReferenceChainsDoNotExhaustTheStack)
{
    RawPdfBuilder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [3 0 R] >>");
    b.object(3, "<< /Type /Page /MediaBox [0 0 1 1] /Contents 4 0 R /Resources << /Next 5 0 R >> >>");
    b.object(4, "<< /Length 0 >>\nstream\n\nendstream");
    // Objects 5 to 20004 each refer to the next, and the last one refers to 20005, which does not
    // exist. A copy that recursed at each reference would go 20,000 levels deep.
    const int chain = 20000;
    for (int i = 5; i < 5 + chain; ++i)
        b.object(i, "[" + QByteArray::number(i + 1) + " 0 R]");
    const PDFRawFile mini = parseOk(b.build());
    const PDFRawFile tgt = parseOk(target());
    PDFIncrementalWriter writer(tgt, tgt.bytes());
    MiniPDFObjectMap map;
    auto r = importMiniPDFPage(0, mini, writer, map);
    ASSERT_TRUE(r.ok());
    // The missing object at the end of the chain gets an entry too, so 20,000 objects make 20,001
    // entries.
    EXPECT_EQ(map.size(), size_t(chain + 1));
}

TEST(MiniPDF, RendersTextIntoAOnePagePdf)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("Xin chào, thế giới"));
    // One whole and one fractional size, to check that the box is written as 200 or 200.5, neither
    // rounded nor given trailing zeros.
    for (const auto& [w, h, box] : {std::tuple{200.0, 50.0, "[0 0 200 50]"}, std::tuple{200.5, 50.25, "[0 0 200.5 50.25]"}}) {
        const auto pdf = renderMiniPDF(doc, w, h);
        ASSERT_TRUE(pdf.has_value());
        const PDFRawFile mini = parseOk(*pdf);
        ASSERT_EQ(mini.pages().size(), 1u);
        EXPECT_EQ(mini.pages().front().dict.at("MediaBox").serialized(), QByteArray(box));

        // Place it on a target page and check the result with outside tools.
        const PDFRawFile tgt = parseOk(target());
        PDFIncrementalWriter writer(tgt, tgt.bytes());
        MiniPDFObjectMap map;
        auto form = importMiniPDFPage(0, mini, writer, map);
        ASSERT_TRUE(form.ok()) << form.error().description().toStdString();
        // The form is added after the objects it refers to, so it is the last pending one. This
        // check has to stay ahead of the addObject call below, which would put the content stream
        // in that place.
        EXPECT_EQ(writer.pending().back().obj.get("BBox")->serialized(), QByteArray(box));
        // Moves the form's origin to (72, 600) on the target page. The name before Do must equal
        // the key entered under /XObject below, or the form would not be found.
        const int64_t content = writer.addObject(PDFIncrementalWriter::flateStream("q 1 0 0 1 72 600 cm /VxTEP1 Do Q", {}));
        PDFRawDictionary page = tgt.pages().front().dict;
        page.insert_or_assign("Contents", PDFRawObject::makeReference(content, 0));
        page.insert_or_assign("Resources", PDFRawObject::makeDictionary(
                                               {{"XObject", PDFRawObject::makeDictionary(
                                                                {{"VxTEP1", PDFRawObject::makeReference(form.value(), 0)}})}}));
        // The page is replaced under its existing object number, so the page tree's reference to
        // it still holds.
        writer.replaceObject(PDFRawObject::makeDictionary(page), tgt.pages().front().objNum);
        const QByteArray updated = writer.finish();

        DAVU_REQUIRE_TOOLS("mutool", "qpdf");
        const QString mutool = test::findTool(QStringLiteral("mutool"));
        const QString qpdf = test::findTool(QStringLiteral("qpdf"));
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("u.pdf")));
        f.open(QIODevice::WriteOnly);
        f.write(updated);
        // Closing flushes buffered bytes to disk before another process opens the file by name.
        f.close();
        QProcess check;
        check.start(qpdf, {QStringLiteral("--check"), f.fileName()});
        check.waitForFinished(-1);
        const QByteArray checkOut = check.readAll();
        EXPECT_EQ(check.exitCode(), 0) << checkOut.toStdString();
        QProcess text;
        text.start(mutool, {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("txt"),
                            f.fileName(), QStringLiteral("1")});
        text.waitForFinished(-1);
        EXPECT_EQ(text.exitCode(), 0);
        // Looks for a word with an accent, so the glyphs must map back to the right Unicode
        // characters after the trip through the form, not merely be drawn.
        EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Xin chào")));
    }
}

TEST(MiniPDF, TextIsSetAtItsPointSizeWhateverTheScreen)
{
    DAVU_REQUIRE_TOOLS("pdftotext");
    for (double size : {12.0, 24.0}) {
        QTextDocument doc;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(size);
        doc.setDefaultFont(font);
        doc.setPlainText(QStringLiteral("Hello"));
        const auto pdf = renderMiniPDF(doc, 300, 80);
        ASSERT_TRUE(pdf.has_value());
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("m.pdf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(*pdf);
        f.close();
        const test::ToolRun run = test::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), f.fileName(),
                                                                              QStringLiteral("-")});
        ASSERT_EQ(run.exitCode, 0);
        // <word xMin=".." yMin=".." xMax=".." yMax="..">Hello</word>
        const QString out = QString::fromUtf8(run.out);
        const qsizetype at = out.indexOf(QStringLiteral("<word"));
        ASSERT_GE(at, 0) << run.out.toStdString();
        // Searches from the first word's tag onward, so the values read are that word's. Here from
        // is the offset just past the opening quote, and the text up to the next quote is
        // converted.
        auto attribute = [&out, at](const char* name) {
            const QString key = QString::fromLatin1(name) + QStringLiteral("=\"");
            const qsizetype from = out.indexOf(key, at) + key.size();
            return out.mid(from, out.indexOf(QLatin1Char('"'), from) - from).toDouble();
        };
        const double height = attribute("yMax") - attribute("yMin");
        // A line of text is a little taller than its size, never a third more.
        EXPECT_GT(height, size) << size;
        // Catches text laid out at 96 dots per inch and taken as points: 12 would become 12 * 96 /
        // 72 = 16, above the limit of 12 * 1.25 = 15.
        EXPECT_LT(height, size * 1.25) << size;
    }
}

TEST(MiniPDF, LinesMeasureAsTallAsTheirFontSaysInMuPDF)
{
    DAVU_REQUIRE_TOOLS("mutool");
    struct Case {
        const char* family; // one designed on a 1000-unit em (CFF), one on 2048 (TrueType)
    };
    for (const Case& c : {Case{"Nimbus Roman"}, Case{"DejaVu Sans"}}) {
        SCOPED_TRACE(c.family);
        QTextDocument doc;
        QFont font(QString::fromLatin1(c.family));
        font.setPointSizeF(20);
        doc.setDefaultFont(font);
        doc.setPlainText(QStringLiteral("Hello"));
        const auto pdf = renderMiniPDF(doc, 300, 80);
        ASSERT_TRUE(pdf.has_value());

        // What the font's descriptor says a line spans, in thousandths of the em.
        const PDFRawFile mini = parseOk(*pdf);
        std::optional<double> ascent, descent;
        // Finds the font descriptor by its /FontFile2 entry, as its object number is not known
        // beforehand. If several objects match, the last one counts; if none does, the assertion
        // after the loop ends the test.
        for (int64_t n = 1; n <= mini.maxObjectNumber(); ++n) {
            auto object = mini.object(n);
            if (!object.ok() || !object.value() || !object.value()->get("FontFile2"))
                continue;
            ascent = object.value()->get("Ascent")->numberValue();
            descent = object.value()->get("Descent")->numberValue();
        }
        ASSERT_TRUE(ascent && descent);

        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("m.pdf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(*pdf);
        f.close();
        const test::ToolRun run = test::runTool(QStringLiteral("mutool"), {"draw", "-F", "stext", "-o", "-", f.fileName()},
                                                {.channels = test::ToolChannels::Separate});
        // <line bbox="x0 y0 x1 y1" ...>
        const QString out = QString::fromUtf8(run.out);
        const qsizetype at = out.indexOf(QStringLiteral("<line bbox=\""));
        ASSERT_GE(at, 0) << run.out.toStdString();
        // The searched text is 12 characters long, so the slice runs from just after the opening
        // quote to the closing one and holds the four numbers separated by spaces.
        const QStringList box = out.mid(at + 12, out.indexOf(QLatin1Char('"'), at + 12) - at - 12).split(' ');
        ASSERT_EQ(box.size(), 4);
        // Descent is negative for the part below the baseline, so subtracting it adds that part to
        // the height. An ascent of 900 and a descent of -200, for example, give 1100 / 1000 * 20 =
        // 22 points at this font size.
        EXPECT_NEAR(box[3].toDouble() - box[1].toDouble(), (*ascent - *descent) / 1000 * 20, 0.2);
    }
}
