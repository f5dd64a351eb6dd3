#include "RawPdfBuilder.h"
#include "pdfraw/ContentOperation.h"
#include "pdfraw/MiniPDF.h"
#include "pdfraw/MiniPDFTextLayer.h"
#include "pdfraw/PageFonts.h"
#include "pdfraw/ToUnicodeCMap.h"
#include "support/ExternalTools.h"
#include "support/ShapedGlyphs.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextCursor>
#include <gtest/gtest.h>

using namespace davu;
using davu::test::parseOk;

namespace {

QFont fontOf(const char* family)
{
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(16);
    return font;
}

std::unique_ptr<QTextDocument> textIn(const char* family, const QString& text)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(fontOf(family));
    doc->setPlainText(text);
    return doc;
}

// How many glyphs the page of a mini-PDF shows: two bytes a glyph.
qsizetype glyphsShown(const QByteArray& pdf)
{
    const PDFRawFile file = parseOk(pdf);
    std::optional<PDFRawObject> holder;
    const PDFRawObject* contents = resolvedValue(file, &file.pages().front().dict.at("Contents"), holder);
    auto operations = ContentOperation::parse(plainStreamData(*contents).value_or(QByteArray()));
    qsizetype count = 0;
    for (const ContentOperation& op : operations.value()) {
        if (op.name == "Tj")
            count += op.operands.back().string().size() / 2;
    }
    return count;
}

QString popplerText(const QByteArray& pdf)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("m.pdf")));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(pdf);
    file.close();
    const test::ToolRun run = test::runTool(test::findTool(QStringLiteral("pdftotext")), {file.fileName(), "-"},
                                            {.channels = test::ToolChannels::Separate});
    // Without the marks Poppler puts around right-to-left text.
    return QString::fromUtf8(run.out).remove(QRegularExpression(QStringLiteral("[\u202A-\u202E]"))).trimmed();
}

// The ToUnicode map of the one font a mini-PDF's page shows text in.
ToUnicodeCMap fontMap(const QByteArray& pdf)
{
    const PDFRawFile file = parseOk(pdf);
    const std::vector<PageFont> fonts = pageFonts(file, file.pages().front().dict);
    if (fonts.size() != 1)
        return {};
    std::optional<PDFRawObject> holder;
    const PDFRawObject* stream = resolvedValue(file, fonts.front().dictionary.get("ToUnicode"), holder);
    return ToUnicodeCMap::parse(plainStreamData(*stream).value_or(QByteArray())).value_or(ToUnicodeCMap{});
}

} // namespace

// Ligatures are still drawn, and every reader's text says the letters typed:
// Qt maps a ligature glyph to its own character (U+FB02 for "fl"), or, for a
// glyph with no character (Dancing Script's "or"), to nothing.
TEST(MiniPDFTextLayer, TextReadsAsTypedWhileLigaturesAreDrawn)
{
    DAVU_REQUIRE_TOOLS("pdftotext");
    struct Case {
        const char* family;
        QString text;
        bool ligatures; // whether the font joins letters of the text
        QString read;   // what Poppler reads, where not the text
    };
    const Case cases[] = {
        {"DejaVu Sans", QStringLiteral("fit flexible office baffled"), true, {}},
        {"DejaVu Serif", QStringLiteral("staff affine"), true, {}},
        {"Dancing Script", QStringLiteral("more for fit"), true, {}},
        {"DejaVu Sans", QStringLiteral("the \uFB02 sign, typed as such"), false, {}},
        // One glyph for "\uFB02" and for "fl": read as letters in both places.
        {"DejaVu Sans", QStringLiteral("\uFB02 or flag"), true, QStringLiteral("fl or flag")},
        // A mark the font draws apart from its letter reads once.
        {"DejaVu Sans", QStringLiteral("x\u0338 y"), false, {}},
        // Poppler turns a right-to-left glyph's letters around: the lam-alef
        // ligature keeps the font's character for it.
        {"DejaVu Sans", QStringLiteral("\u0644\u0627"), true, QStringLiteral("\uFEFB")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family + std::string(" ") + c.text.toStdString());
        QString letters = c.text;
        letters.remove(QLatin1Char(' '));
        ASSERT_EQ(test::shapedGlyphCount(fontOf(c.family), letters) < letters.size(), c.ligatures);
        const auto pdf = renderMiniPDF(*textIn(c.family, c.text), 500, 60);
        ASSERT_TRUE(pdf);
        EXPECT_EQ(popplerText(*pdf).toStdString(), (c.read.isEmpty() ? c.text : c.read).toStdString());
        EXPECT_EQ(glyphsShown(*pdf), test::shapedGlyphCount(fontOf(c.family), c.text));
    }
}

// The page's glyphs are paired with the document's across runs of several
// fonts, lines the box wraps or breaks, characters that draw nothing (a tab,
// a soft hyphen inside a ligature) and a synthesized bold, which Qt draws
// twice: were any of them miscounted, Dancing Script's "or", a glyph with
// no character of its own, would read as nothing.
TEST(MiniPDFTextLayer, TextReadsAsTypedAcrossRunsAndLines)
{
    DAVU_REQUIRE_TOOLS("pdftotext");
    QTextDocument doc;
    QTextCursor cursor(&doc);
    const auto run = [&cursor](const char* family, bool bold, const QString& text) {
        QFont font(QString::fromLatin1(family));
        font.setPointSizeF(14);
        font.setBold(bold);
        QTextCharFormat format;
        format.setFont(font);
        cursor.insertText(text, format);
    };
    run("Kristi", true, QStringLiteral("Bold strokes, ")); // a face without a bold of its own
    run("Dancing Script", false, QStringLiteral("more for "));
    run("DejaVu Sans", false, QStringLiteral("office\tfl\u00ADow") + QChar(QChar::LineSeparator));
    run("Dancing Script", false, QStringLiteral("a longer run the box wraps, more or less"));
    const auto pdf = renderMiniPDF(doc, 180, 200);
    ASSERT_TRUE(pdf);
    const QString typed = QStringLiteral("Bold strokes, more for office flow a longer run the box wraps, more or less");
    EXPECT_EQ(popplerText(*pdf).simplified().toStdString(), typed.toStdString());
}

// Where the page's glyphs cannot be paired with the document's (here the
// glyphs of another text), a Latin ligature still reads as its letters and
// the rest of the map stays as Qt wrote it.
TEST(MiniPDFTextLayer, UnpairedGlyphsKeepTheirCharactersAndLigaturesTheirLetters)
{
    const std::unique_ptr<QTextDocument> drawn = textIn("DejaVu Sans", QStringLiteral("a flat fit"));
    QByteArray qtBytes;
    {
        QBuffer buffer(&qtBytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        QPainter painter(&writer);
        drawn->drawContents(&painter);
    }
    const ToUnicodeCMap before = fontMap(qtBytes);
    ASSERT_TRUE(std::count_if(before.text.begin(), before.text.end(), [](const auto& entry) {
        return entry.second == QStringLiteral("\uFB02");
    })) << "Qt maps the ligature to its own character";

    const PDFRawFile file = parseOk(qtBytes);
    PDFIncrementalWriter update(file, qtBytes);
    const std::unique_ptr<QTextDocument> other = textIn("DejaVu Sans", QStringLiteral("something else entirely"));
    mendMiniPDFTextLayer(file, update, DrawnGlyphs(*other));
    const ToUnicodeCMap after = fontMap(update.finish());

    ToUnicodeCMap expected = before;
    for (auto& [code, text] : expected.text) {
        if (text == QStringLiteral("\uFB02"))
            text = QStringLiteral("fl");
        else if (text == QStringLiteral("\uFB01"))
            text = QStringLiteral("fi");
    }
    EXPECT_EQ(after.text, expected.text);
}
