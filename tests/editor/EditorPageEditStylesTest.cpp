// In-page edits that must keep what the line and the file already hold: the
// styles of a line with a bold, coloured word, and the attached files of a
// protected document, each checked in the saved file by outside readers.
#include "interchange/NativePDFAnnotationConverter.h"
#include "model/AttachmentStorageService.h"
#include "model/AudioAnnotation.h"
#include "model/AudioStorageService.h"
#include "model/FileAttachAnnotation.h"
#include "pagetext/PageTextExtraction.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfPage.h"

#include "editor/PageEditPieces.h"
#include "pagetext/PageTextFixtures.h"
#include "support/ExternalTools.h"
#include "support/TempEnvironment.h"

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cmath>

using namespace davu;

namespace {

QByteArray stylesReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool stylesWriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// "Invoice due in March" at 14 points, "March" bold and red, through Ghostscript.
QByteArray stylesGhostscript(const QString& dir)
{
    stylesWriteFile(dir + "/page.ps",
                    "%!PS\n/Times-Roman findfont 14 scalefont setfont\n72 700 moveto (Invoice due in ) show\n"
                    "/Times-Bold findfont 14 scalefont setfont 0.8 0 0 setrgbcolor (March) show\n"
                    "0 setgray /Times-Roman findfont 14 scalefont setfont 72 600 moveto (Thank you) show\n"
                    "showpage\n");
    test::runTool("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite", "-sOutputFile=" + dir + "/gs.pdf",
                         dir + "/page.ps"});
    return stylesReadFile(dir + "/gs.pdf");
}

// The same line through Qt's PDF writer, in DejaVu Sans.
QByteArray stylesQtWriter(const QString& dir)
{
    const QString path = dir + "/qt.pdf";
    {
        QPdfWriter writer(path);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(14);
        p.setFont(font);
        const QString lead = QStringLiteral("Invoice due in ");
        p.drawText(QPointF(72, 842 - 700), lead);
        const double advance = QFontMetricsF(font, &writer).horizontalAdvance(lead);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(204, 0, 0));
        p.drawText(QPointF(72 + advance, 842 - 700), QStringLiteral("March"));
        font.setBold(false);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(72, 842 - 600), QStringLiteral("Thank you"));
    }
    return stylesReadFile(path);
}

// Replaces a word in the editor's text in the style it is shown in.
bool stylesRetype(QTextEdit* edit, const QString& from, const QString& to)
{
    QTextCursor found = edit->document()->find(from);
    if (found.isNull())
        return false;
    QTextCursor at(edit->document());
    at.setPosition(found.selectionStart() + 1);
    found.insertText(to, at.charFormat());
    return true;
}

// How many font objects pdffonts lists, bold ones and the rest.
struct StylesFontCount {
    int bold = 0;
    int other = 0;
};

StylesFontCount stylesFontCount(const QString& path)
{
    const QStringList lines = QString::fromUtf8(test::runTool("pdffonts", {path}).out).split('\n');
    StylesFontCount count;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        ++(lines[i].section(' ', 0, 0).contains("Bold", Qt::CaseInsensitive) ? count.bold : count.other);
    }
    return count;
}

// A tenth of a second of a 440 Hz tone as 16-bit mono WAV.
QByteArray stylesToneWav()
{
    QByteArray samples;
    for (int i = 0; i < 2205; ++i) {
        const qint16 v = qint16(8000 * std::sin(2 * M_PI * 440 * i / 22050.0));
        samples.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
    }
    auto u32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    return "RIFF" + u32(36 + samples.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(22050) + u32(44100)
        + u16(2) + u16(16) + "data" + u32(samples.size()) + samples;
}

// Opens a file as the window controller does, answering a password prompt with `password`.
void stylesOpen(test::PageEditPieces& run, const QString& path, const std::optional<QString>& password)
{
    run.session.requestPassword =
        [password](const std::function<bool(const QString&)>& unlock) -> std::optional<QString> {
        return password && unlock(*password) ? password : std::nullopt;
    };
    run.open(path);
}

} // namespace

TEST(EditorPageEditStyles, ALineWithABoldRedWordKeepsBothStylesInTheSavedPage)
{
    DAVU_REQUIRE_TOOLS("gs", "qpdf", "pdftotext", "pdffonts");
    struct Case {
        const char* name;
        std::function<QByteArray(const QString&)> make;
    };
    const Case cases[] = {{"Ghostscript", stylesGhostscript}, {"Qt's PDF writer", stylesQtWriter}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::PageEditPieces run;
        const QByteArray made = c.make(run.env.root());
        ASSERT_FALSE(made.isEmpty());
        const QString path = run.env.root() + QStringLiteral("/styled.pdf");
        ASSERT_TRUE(stylesWriteFile(path, made));
        const StylesFontCount fontsBefore = stylesFontCount(path);
        stylesOpen(run, path, std::nullopt);

        QTextEdit* text = run.openLine(QStringLiteral("March"));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->toPlainText(), "Invoice due in March");
        // The editor shows the word in its own style.
        const AttributedText shownText = run.tool->textEditor()->currentText();
        ASSERT_GE(shownText.runs.size(), 2);
        EXPECT_TRUE(shownText.runs.last().font.bold());
        EXPECT_FALSE(shownText.runs.first().font.bold());

        ASSERT_TRUE(stylesRetype(text, QStringLiteral("Invoice"), QStringLiteral("Payment")));
        ASSERT_TRUE(stylesRetype(text, QStringLiteral("March"), QStringLiteral("April")));
        run.commit(text);
        run.settle();
        ASSERT_TRUE(run.session.hasEdits);
        run.save.saveCommandAfterLoad();
        ASSERT_FALSE(run.session.hasEdits);

        const QString words = QString::fromUtf8(test::runTool("pdftotext", {path, "-"}).out);
        EXPECT_TRUE(words.contains("Payment due in April")) << words.toStdString();
        EXPECT_FALSE(words.contains("Invoice")) << words.toStdString();
        EXPECT_FALSE(words.contains("March")) << words.toStdString();
        EXPECT_TRUE(words.contains("Thank you")) << words.toStdString();
        EXPECT_EQ(test::runTool("qpdf", {"--check", path}).exitCode, 0);

        // The new line brings a regular and a bold face of its own.
        const StylesFontCount fontsAfter = stylesFontCount(path);
        EXPECT_GT(fontsAfter.bold, fontsBefore.bold);
        EXPECT_GT(fontsAfter.other, fontsBefore.other);

        // Read back from the saved page: the styles and the size of each word.
        const PdfDocument saved = PdfDocument::openFile(path).value();
        std::optional<PageTextBlock> line;
        for (const PageTextBlock& block : extractTextBlocks(saved.page(0), 0))
            if (block.text.contains("Payment"))
                line = block;
        ASSERT_TRUE(line);
        std::optional<TextRun> lead, word;
        for (const TextRun& run : line->attributedText.runs) {
            if (run.text.contains("Payment"))
                lead = run;
            if (run.text.contains("April"))
                word = run;
        }
        ASSERT_TRUE(lead && word);
        EXPECT_FALSE(lead->font.bold());
        EXPECT_TRUE(word->font.bold());
        EXPECT_NEAR(lead->font.pointSizeF(), 14, 0.6);
        EXPECT_NEAR(word->font.pointSizeF(), 14, 0.6);
        EXPECT_GT(word->color.red(), 150) << word->color.name().toStdString();
        EXPECT_LT(word->color.green() + word->color.blue(), 80) << word->color.name().toStdString();
        EXPECT_LT(lead->color.red(), 80) << lead->color.name().toStdString();
        // Still on the line's own place: the top edge kept.
        EXPECT_NEAR(line->pageRect.left(), 72, 3);
        EXPECT_NEAR(line->pageRect.top(), 700 - 4, 6);
    }
}

// Voice notes and attached files our own save put into the file: a protected
// file keeps them on its pages (the load leaves them there), an open one has
// them read back as notes; either way an edit and a save keep each of them once.
TEST(EditorPageEditStyles, VoiceNotesAndAttachedFilesSurviveAnEditAndASaveOnceEach)
{
    DAVU_REQUIRE_TOOLS("qpdf", "pdftotext");
    struct Case {
        const char* name;
        std::optional<QString> password;
    };
    const Case cases[] = {{"protected", QStringLiteral("user")}, {"open", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::PageEditPieces run;
        const test::TempEnvironment& env = run.env;
        const QString plain = env.root() + QStringLiteral("/plain.pdf");
        const QString locked = env.root() + QStringLiteral("/locked.pdf");
        const QString path = env.root() + QStringLiteral("/attached.pdf");
        ASSERT_TRUE(stylesWriteFile(plain, test::pageWithFonts({test::helvetica},
                                                               "BT /F1 24 Tf 72 700 Td (Hello World) Tj ET")));
        if (c.password) {
            ASSERT_EQ(test::runTool("qpdf", {"--encrypt", *c.password, "owner", "256", "--", plain, locked}).exitCode,
                      0);
        }

        // Our own save puts them on the page, media included.
        AttachmentStorageService files;
        ASSERT_TRUE(stylesWriteFile(QDir(files.storageDirectory()).filePath("a.txt"), "attached text"));
        AudioStorageService audio;
        ASSERT_TRUE(stylesWriteFile(QDir(audio.storageDirectory()).filePath("note.wav"), stylesToneWav()));
        AudioAnnotation note;
        static_cast<AnnotationBase&>(note) = AnnotationBase::fresh(0, QRectF(400, 500, 24, 24));
        note.color = QStringLiteral("#FF3B30");
        note.audioFileName = QStringLiteral("note.wav");
        note.duration = 0.1;
        FileAttachAnnotation file;
        static_cast<AnnotationBase&>(file) = AnnotationBase::fresh(0, QRectF(400, 600, 24, 24));
        file.color = QStringLiteral("#0A84FF");
        file.fileName = QStringLiteral("a.txt");
        file.displayName = QStringLiteral("notes.txt");
        const std::vector<AnyAnnotation> models{note, file};
        {
            PdfDocument document = PdfDocument::openFile(c.password ? locked : plain).value();
            NativePDFAnnotationConverter::SaveOptions options;
            if (c.password) {
                ASSERT_TRUE(document.unlock(*c.password));
                options.currentPassword = c.password;
            }
            ASSERT_TRUE(NativePDFAnnotationConverter::save(models, document, path, options));
        }
        const QString pw = QStringLiteral("--password=") + c.password.value_or(QString());
        ASSERT_TRUE(test::runTool("qpdf", {pw, "--list-attachments", path}).out.contains("notes.txt"));

        stylesOpen(run, path, c.password);
        QTextEdit* text = run.openLine(QStringLiteral("Hello"));
        ASSERT_TRUE(text);
        text->setPlainText(QStringLiteral("Goodbye World"));
        run.commit(text);
        run.settle();
        ASSERT_TRUE(run.session.hasEdits);
        run.save.saveCommandAfterLoad();
        ASSERT_FALSE(run.session.hasEdits);

        // Protected as it was, the new words in, and the note and the file there once each.
        EXPECT_EQ(test::runTool("qpdf", {"--requires-password", path}).exitCode, c.password ? 0 : 2);
        EXPECT_EQ(test::runTool("qpdf", {"--check", pw, path}).exitCode, 0);
        QStringList readArgs;
        if (c.password)
            readArgs << "-upw" << *c.password;
        const QString words = QString::fromUtf8(test::runTool("pdftotext", readArgs << path << "-").out);
        EXPECT_TRUE(words.contains("Goodbye")) << words.toStdString();
        const test::ToolRun listed = test::runTool("qpdf", {pw, "--list-attachments", path});
        EXPECT_TRUE(listed.out.contains("notes.txt")) << listed.out.constData();
        EXPECT_EQ(test::runTool("qpdf", {pw, "--show-attachment=notes.txt", path}).out, QByteArray("attached text"));
        PdfDocument saved = PdfDocument::openFile(path).value();
        if (c.password) {
            ASSERT_TRUE(saved.unlock(*c.password));
        }
        QStringList types;
        for (const PdfAnnotation& a : saved.page(0).annotations())
            types << a.type();
        EXPECT_EQ(types.count(QStringLiteral("Sound")), 1) << types.join(' ').toStdString();
        EXPECT_EQ(types.count(QStringLiteral("FileAttachment")), 1) << types.join(' ').toStdString();
    }
}
