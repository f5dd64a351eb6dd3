// Damaged and unusual files that open, through every surface that writes
// them: the editor's save (twice), an in-page text edit and its save, a
// copy of the document, a page-copying tool and the page manager (its Done
// and its export). Each holds the pages the document shows, with their text.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "doctools/PageOrganisation.h"
#include "doctools/ToolRun.h"
#include "interchange/NativePDFAnnotationConverter.h"
#include "pageedit/TextEditCommit.h"
#include "pages/PageExport.h"
#include "pages/PageManagerModel.h"
#include "pagetext/PageTextExtraction.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/TempEnvironment.h"

using namespace davu;

namespace {

QString damagedFilePath(const char* name)
{
    return QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/") + QLatin1String(name);
}

// Where a written page may hold anything: the document cannot read it
// (it is written empty), or an edit changed it.
const QString anyText = QStringLiteral("<any>");

// Each page's text as the document shows it. In a damaged document a page
// shown empty may come out of a write with what its copy could read (a
// page whose damaged /Type MuPDF would not draw, written typed /Page).
QStringList shownTexts(const PdfDocument& doc)
{
    const QList<int> unreadable = doc.unreadablePages();
    QStringList texts;
    for (int i = 0; i < doc.pageCount(); ++i) {
        const QString text = unreadable.contains(i) ? QString() : doc.page(i).string().simplified();
        texts.append(text.isEmpty() && !unreadable.isEmpty() ? anyText : text);
    }
    return texts;
}

// A written file shows the document's pages, each with its text. Spaces
// aside: a font the document could not read, written as the file holds it,
// spaces the words as its own widths say.
void expectSamePages(const QString& path, const QStringList& shown, const std::string& what)
{
    PdfResult<PdfDocument> written = PdfDocument::openFile(path);
    ASSERT_TRUE(written.ok()) << what;
    const QStringList texts = shownTexts(written.value());
    ASSERT_EQ(texts.size(), shown.size()) << what;
    const auto words = [](QString text) { return text.remove(QLatin1Char(' ')); };
    for (int i = 0; i < texts.size(); ++i) {
        if (shown[i] != anyText)
            EXPECT_EQ(words(texts[i]), words(shown[i])) << what << ", page " << i + 1;
    }
}

} // namespace

TEST(DamagedFilesAcrossSurfaces, EverySurfaceWritesThePagesTheDocumentShows)
{
    test::TempEnvironment env;
    const QDir dir(env.root());
    const char* files[] = {
        "count-10-over-one-page.pdf",
        "count-10-over-one-page-objstm.pdf",
        "damaged-3-pages-first-unreadable.pdf",
        "damaged-3-pages-qpdf-recovers.pdf",
        "damaged-kids-36-pages.pdf",
        "stream-length-negative.pdf",
        "stream-length-refers-to-itself.pdf",
        "pdfjs-poppler-91414-0-53.pdf",
        "pdfjs-xobject-image.pdf",
    };
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const QString input = dir.filePath(QLatin1String(name));
        QFile::remove(input);
        ASSERT_TRUE(QFile::copy(damagedFilePath(name), input));
        QFile::setPermissions(input, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        PdfResult<PdfDocument> opened = PdfDocument::openFile(input);
        ASSERT_TRUE(opened.ok());
        PdfDocument doc = opened.value();
        const QStringList shown = shownTexts(doc);
        const bool damaged = !doc.unreadablePages().isEmpty();

        // The editor's save, twice, the second over the first; then with
        // an annotation added, as after the user annotated.
        const QString saved = dir.filePath(QStringLiteral("saved.pdf"));
        for (int round = 0; round < 2; ++round) {
            const SaveStatus status = NativePDFAnnotationConverter::save({}, doc, saved);
            ASSERT_TRUE(status.ok()) << "save " << round + 1 << ": " << status.error().detail.toStdString();
            expectSamePages(saved, shown, "save " + std::to_string(round + 1));
        }
        PdfResult<PdfDocument> annotated = PdfDocument::openFile(input);
        ASSERT_TRUE(annotated.ok());
        const QList<int> unreadable = doc.unreadablePages();
        for (int i = 0; i < annotated.value().pageCount(); ++i) {
            PdfPage page = annotated.value().page(i);
            if (!unreadable.contains(i)) {
                ASSERT_TRUE(
                    page.addAnnotation(PdfAnnotation::create(QStringLiteral("Square"), QRectF(1, 1, 9, 9))).ok());
                break;
            }
        }
        const SaveStatus annotatedSave = NativePDFAnnotationConverter::save({}, annotated.value(), saved);
        ASSERT_TRUE(annotatedSave.ok()) << annotatedSave.error().detail.toStdString();
        expectSamePages(saved, shown, "annotated save");

        PdfResult<PdfDocument> copy = doc.clone();
        ASSERT_TRUE(copy.ok());
        EXPECT_EQ(shownTexts(copy.value()).size(), shown.size());

        // An in-page edit takes the first line of text away; every other
        // page stays, and so does the page count.
        const int first = int(shown.indexOf(QRegularExpression(QStringLiteral(".+[a-z].*"))));
        const QList<PageTextBlock> blocks =
            first >= 0 ? extractTextBlocks(doc.page(first), first) : QList<PageTextBlock>();
        if (!blocks.isEmpty()) {
            QFile in(input);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            auto request = makeTextEditRequest(blocks.first(), TextEditCommitResult{});
            ASSERT_TRUE(request.has_value());
            auto edited = textEditJob(*request, std::nullopt)(in.readAll());
            if (edited.ok()) {
                PdfResult<PdfDocument> reopened = PdfDocument::openData(edited.value());
                ASSERT_TRUE(reopened.ok());
                const SaveStatus status = NativePDFAnnotationConverter::save({}, reopened.value(), saved);
                ASSERT_TRUE(status.ok()) << status.error().detail.toStdString();
                QStringList expected = shown;
                expected[first] = anyText;
                expectSamePages(saved, expected, "edit and save");
            }
        }

        // A page-copying tool carries a page it cannot read as the file
        // holds it, or refuses it, naming it; either way no page is lost.
        QList<int> all;
        for (int i = 0; i < shown.size(); ++i)
            all.append(i);
        ToolRun run;
        const ToolStatus extracted = extractPagesToFile(run, doc, QStringLiteral("Copy"), all);
        if (extracted.ok()) {
            auto published = run.publish();
            ASSERT_TRUE(published.ok());
            expectSamePages(published.value().paths[0], shown, "page copy");
        } else {
            EXPECT_TRUE(extracted.error().text.contains(QString::number(doc.unreadablePages().first() + 1)));
        }

        // The page manager's Done and a save of what it made: every page
        // the document shows, unreadable ones too; its export, as the
        // page-copying tool, refuses a page nothing can copy.
        PageManagerModel model(doc, {});
        ASSERT_EQ(model.items().size(), shown.size());
        PdfResult<PageManagerResult> built = model.buildResult();
        ASSERT_TRUE(built.ok()) << built.error().message.toStdString();
        PdfDocument result = built.value().document;
        const SaveStatus status = NativePDFAnnotationConverter::save({}, result, saved);
        ASSERT_TRUE(status.ok()) << status.error().detail.toStdString();
        expectSamePages(saved, shown, "page manager");
        const auto exported = PageExport::writeExportPDF(doc, model.items(), nullptr, {}, std::nullopt);
        EXPECT_EQ(exported != nullptr, !damaged);
        if (exported)
            expectSamePages(exported->fileName(), shown, "page manager export");
    }
}
