// Edit Text on a damaged file, and its Save: the edit goes into the document
// itself, so the Save appends only what the edit wrote to the file's bytes.
// Every other page reads as before for Poppler and MuPDF, page by page, and
// qpdf finds no error the file did not have; undone and saved, the edited
// page reads as before too.
#include "editor/EditorPageEditController.h"
#include "model/AnnotationStore.h"
#include "pagetext/PageTextExtraction.h"
#include "platform/pdf/PdfPage.h"

#include "editor/PageEditPieces.h"
#include "support/ExternalTools.h"
#include "support/ScriptedSavePrompts.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace davu;

namespace {

struct EditedFile {
    const char* name;
    int page; // the page (0-based) whose text is edited
};

const EditedFile editedFiles[] = {
    // A /Kids entry damaged: MuPDF's repaired tree and other readers' differ.
    {"damaged-kids-36-pages.pdf", 1},
    // A page object that other readers find in another page's place.
    {"damaged-rints-page-69-given-another-page.pdf", 1},
};

const QString newWord = QStringLiteral("Quokkaberry");

QByteArray savedBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of `qpdf --check` that report errors.
QSet<QString> qpdfErrorLines(const QString& path)
{
    const test::ToolRun run = test::runTool(test::findTool(QStringLiteral("qpdf")), {QStringLiteral("--check"), path});
    QSet<QString> errors;
    for (const QString& line : QString::fromUtf8(run.out).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("ERROR")) || line.contains(QLatin1String("error"), Qt::CaseInsensitive))
            errors.insert(line.trimmed());
    }
    return errors;
}

// The block's text with its first word of five letters or more given as
// `word`, in that word's font; the word replaced in `replaced`.
std::optional<TextEditCommitResult> replacingOneWord(const PageTextBlock& block, const QString& word, QString* replaced)
{
    const AttributedText& text = block.attributedText;
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("\\b[a-z]{5,}\\b")).match(text.string());
    if (!match.hasMatch())
        return std::nullopt;
    *replaced = match.captured();
    AttributedText edited = text.mid(0, match.capturedStart());
    const TextRun& run = text.runAt(match.capturedStart());
    edited.append(TextRun{word, run.font, run.color});
    edited.append(text.mid(match.capturedEnd(), text.length()));
    edited.lineSpacing = text.lineSpacing;
    return TextEditCommitResult{edited, block.pageRect};
}

// The readers' texts of every page but `skipped` are `expected`'s.
void expectPagesBut(const QStringList& read, const QStringList& expected, int skipped, const char* reader)
{
    ASSERT_EQ(read.size(), expected.size()) << reader;
    for (int i = 0; i < read.size(); ++i) {
        if (i != skipped) {
            EXPECT_EQ(read[i], expected[i]) << reader << ", page " << i + 1;
        }
    }
}

} // namespace

TEST(DamagedFileTextEdit, AnEditAndItsUndoAreAppendedAndLeaveTheOtherPages)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "mutool", "qpdf");
    for (const EditedFile& file : editedFiles) {
        SCOPED_TRACE(file.name);
        test::PageEditPieces run;
        const QString path = QDir(run.env.root()).filePath(QLatin1String(file.name));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/") + QLatin1String(file.name), path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QByteArray input = savedBytes(path);
        const int pages = PdfDocument::openFile(path).value().pageCount();
        const QStringList poppler = test::popplerPageTexts(path, pages);
        const QStringList mutool = test::mutoolPageTexts(path, pages);
        const QSet<QString> errors = qpdfErrorLines(path);
        test::scriptSavePrompts(run.save);

        run.open(path);
        const PdfDocument opened = run.session.pdfDocument;
        ASSERT_TRUE(opened.isDamaged());
        QString replaced;
        std::optional<TextEditCommitResult> result;
        for (const PageTextBlock& block : extractTextBlocks(opened.page(file.page), file.page)) {
            if ((result = replacingOneWord(block, newWord, &replaced))) {
                run.pageEdits.commitTextEdits(block, *result);
                break;
            }
        }
        ASSERT_TRUE(result.has_value());
        run.settle();
        ASSERT_TRUE(run.session.hasEdits);
        // The document itself holds the edit, and shows it.
        EXPECT_EQ(run.session.pdfDocument, opened);
        EXPECT_TRUE(run.pageText(file.page).contains(newWord));

        // Saved: the file's bytes and the edit after them.
        const auto saveAndRead = [&](const char* what) {
            SCOPED_TRACE(what);
            const SaveStatus saved = run.save.saveCommand();
            EXPECT_TRUE(saved.ok()) << saved.error().detail.toStdString();
            EXPECT_TRUE(savedBytes(path).startsWith(input));
            QSet<QString> found = qpdfErrorLines(path);
            EXPECT_TRUE(found.subtract(errors).isEmpty()) << QStringList(found.values()).join('\n').toStdString();
            return std::pair{test::popplerPageTexts(path, pages), test::mutoolPageTexts(path, pages)};
        };
        const auto [popplerEdited, mutoolEdited] = saveAndRead("edited");
        expectPagesBut(popplerEdited, poppler, file.page, "Poppler");
        expectPagesBut(mutoolEdited, mutool, file.page, "MuPDF");
        EXPECT_TRUE(popplerEdited.value(file.page).contains(newWord)) << popplerEdited.value(file.page).toStdString();
        EXPECT_TRUE(mutoolEdited.value(file.page).contains(newWord));

        // Undone and saved: every page as the file had it.
        run.store().undoManager().undo();
        run.settle();
        EXPECT_FALSE(run.pageText(file.page).contains(newWord));
        run.session.hasEdits = true;
        const auto [popplerUndone, mutoolUndone] = saveAndRead("undone");
        EXPECT_EQ(popplerUndone, poppler);
        EXPECT_EQ(mutoolUndone, mutool);

        // Redone: the edit is back in the document.
        run.store().undoManager().redo();
        run.settle();
        EXPECT_TRUE(run.pageText(file.page).contains(newWord));
    }
}
