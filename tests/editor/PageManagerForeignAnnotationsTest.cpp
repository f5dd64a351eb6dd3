// Other programs' annotations go through the page manager as the file held
// them: whatever pages move, Done + Save and Export PDF write each one with
// every entry, its popup and its attached file, and a file-attachment note
// stays a note on its page; what the pages share is copied once, as qpdf
// copies it.
#include "editor/EditorPagesController.h"
#include "editor/EditorSidePanels.h"
#include "model/AnnotationStore.h"
#include "model/RedactAnnotation.h"
#include "model/ShapeAnnotation.h"
#include "model/TextMarkupAnnotation.h"
#include "pages/PageManagerViewController.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

#include "SavePieces.h"
#include "support/ExternalTools.h"
#include "support/RawObjectsPdf.h"
#include "support/SharedObjectCount.h"
#include "support/TempEnvironment.h"
#include "strings/QStringPrinter.h"
#include "support/EventWait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace davu;

namespace {

// Two pages; on page 2 comments as pdf.js and other readers write them: a
// highlight that names its popup and has a second popup naming it, and a
// note that names no popup while one names it.
QByteArray commentsWithLoosePopupsPdf()
{
    return test::rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792] >>",
        "<< /Type /Page /Parent 2 0 R /Contents 10 0 R /Resources << /Font << /F1 11 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /Contents 10 0 R /Resources << /Font << /F1 11 0 R >> >>"
        " /Annots [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R] >>",
        "<< /Type /Annot /Subtype /Highlight /Rect [70 690 200 712] /QuadPoints [70 712 200 712 70 690 200 690]"
        " /C [1 1 0] /CA 0.8 /F 4 /Contents (first comment) /T (Reviewer) /NM (pj-1) /M (D:20240521162811)"
        " /CreationDate (D:20240521162811) /RC (<body>first comment</body>) /Popup 6 0 R >>",
        "<< /Type /Annot /Subtype /Popup /Rect [420 600 600 700] /F 28 /Parent 5 0 R >>",
        "<< /Type /Annot /Subtype /Popup /Rect [420 480 600 580] /F 28 /Open true /NM (pj-1-extra) /Parent 5 0 R >>",
        "<< /Type /Annot /Subtype /Text /Rect [100 400 120 420] /Contents (a note) /NM (pj-2) /F 4 /Name /Comment >>",
        "<< /Type /Annot /Subtype /Popup /Rect [130 350 300 420] /Parent 8 0 R /NM (pj-2-popup) >>",
        test::rawStream("BT /F1 18 Tf 72 720 Td (Comments) Tj ET"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    });
}

// An object as text, references followed, streams by their dictionary and
// bytes; the references that tie an annotation to its popup count by
// presence, its page (which joining a page may add) and the id a save marks
// ours with not at all.
QString canonical(const PdfObject& object, int depth = 0)
{
    static const QStringList ties{QStringLiteral("Parent"), QStringLiteral("Popup"), QStringLiteral("IRT")};
    // Written again by any writer: how a stream is stored, not what it holds.
    static const QStringList storage{QStringLiteral("Length"), QStringLiteral("Filter"), QStringLiteral("DecodeParms")};
    if (depth > 16)
        return QStringLiteral("…");
    if (object.isArray()) {
        QStringList items;
        for (int i = 0; i < object.size(); ++i)
            items << canonical(object.at(i), depth + 1);
        return QLatin1Char('[') + items.join(u' ') + QLatin1Char(']');
    }
    if (object.isDictionary() || object.isStream()) {
        QStringList keys = object.keys();
        keys.sort();
        QStringList entries;
        for (const QString& key : keys) {
            if (key == QLatin1String("VexaId") || key == QLatin1String("P")
                || (object.isStream() && storage.contains(key)))
                continue;
            entries << key + QLatin1Char('=')
                           + (ties.contains(key) ? QStringLiteral("tie") : canonical(object.get(key), depth + 1));
        }
        QString text = QLatin1String("<<") + entries.join(u' ') + QLatin1String(">>");
        if (object.isStream()) {
            const auto data = object.streamData();
            text += QStringLiteral(" stream ")
                    + (data.ok() ? QString::fromLatin1(
                           QCryptographicHash::hash(data.value().data, QCryptographicHash::Sha1).toHex())
                                 : QStringLiteral("unreadable"));
        }
        return text;
    }
    if (const auto number = object.toNumber())
        return QString::number(*number, 'g', 6);
    return object.toVariant().toString();
}

// Per page, every annotation but links and widgets (which the page carries
// whatever the manager does) with its popup, sorted.
QList<QStringList> annotationsByPage(const QString& path)
{
    QList<QStringList> pages;
    const PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    if (!opened.ok())
        return pages;
    for (const PdfPage& page : opened.value().pages()) {
        QStringList listed;
        for (const PdfAnnotation& annotation : page.annotations()) {
            const QString type = annotation.type();
            if (type == QLatin1String("Link") || type == QLatin1String("Widget"))
                continue;
            const PdfObject dictionary = PdfObject::annotationDictionary(annotation);
            QString text = canonical(dictionary);
            if (const PdfObject popup = dictionary.get(u"Popup"); popup.isDictionary())
                text += QStringLiteral(" popup ") + canonical(popup);
            listed << text;
        }
        listed.sort();
        pages << listed;
    }
    return pages;
}

int documentAttachments(const QString& path)
{
    const PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    return opened.ok() ? int(opened.value().embeddedFiles().size()) : -1;
}

struct Operation {
    const char* name;
    std::function<void(PageManagerModel&, int pages)> edit;
    // The input page each output page shows; -1 for a page made in the manager.
    std::function<QList<int>(int pages)> shown;
    // The same pages through qpdf (made pages left out).
    std::function<QString(int pages)> qpdfPages;
};

void selectOriginal(PageManagerModel& model, int number)
{
    for (const PageItem& item : model.items())
        if (item.originalNumber == number)
            model.toggleSelection(item.id);
}

QList<int> upTo(int pages)
{
    QList<int> out;
    for (int i = 0; i < pages; ++i)
        out << i;
    return out;
}

const std::vector<Operation>& operations()
{
    static const std::vector<Operation> all{
        {"page 1 moved to the end", [](PageManagerModel& m, int n) { m.moveItems({0}, n); },
         [](int n) { return upTo(n).mid(1) << 0; }, [](int) { return QStringLiteral("2-z,1"); }},
        {"the page before deleted",
         [](PageManagerModel& m, int) {
             selectOriginal(m, 1);
             m.removeSelected();
         },
         [](int n) { return upTo(n).mid(1); }, [](int) { return QStringLiteral("2-z"); }},
        {"page 2 duplicated",
         [](PageManagerModel& m, int) {
             selectOriginal(m, 2);
             m.duplicateSelected();
         },
         [](int n) {
             QList<int> shown = upTo(n);
             shown.insert(2, 1);
             return shown;
         },
         [](int n) { return n > 2 ? QStringLiteral("1,2,2,3-z") : QStringLiteral("1,2,2"); }},
        {"every page turned",
         [](PageManagerModel& m, int) {
             m.toggleSelectAll();
             m.rotateSelected();
         },
         upTo, [](int) { return QStringLiteral("1-z"); }},
        {"a blank page added first",
         [](PageManagerModel& m, int n) {
             ASSERT_TRUE(m.addBlankPage().ok());
             m.moveItems({n}, 0);
         },
         [](int n) { return QList<int>{-1} << upTo(n); }, [](int) { return QStringLiteral("1-z"); }},
    };
    return all;
}

class PageManagerForeignAnnotations : public ::testing::Test {
protected:
    test::TempEnvironment env;

    QString input(const QString& name)
    {
        const QString path = QDir(env.root()).filePath(name);
        QFile::remove(path);
        if (name == QLatin1String("loose-popups.pdf")) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(commentsWithLoosePopupsPdf()) > 0);
        } else {
            EXPECT_TRUE(QFile::copy(QStringLiteral(DAVU_SOURCE_DIR "/tests/editor/foreign/") + name, path));
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        }
        return path;
    }

    // The page manager opened over `path` in an editor (after `edit` changed
    // the annotations), edited, then Done and saved over it, or exported to
    // `exported`; the written file.
    QString run(const QString& path, const Operation& operation, bool exportsPdf, const QString& exported,
                const std::function<void(AnnotationStore&)>& edit = {})
    {
        test::SavePieces editor;
        editor.open(path);
        if (edit)
            edit(editor.store());
        QWidget host;
        EditorSidePanels panels(new QWidget);
        EditorPagesController pages(editor.session, &editor.pageView, &panels, &host);
        pages.openPageManager();
        PageManagerViewController* sheet = pages.pageManager();
        if (!sheet)
            return {};
        sheet->quiet = true;
        const int count = int(sheet->model().items().size());
        operation.edit(sheet->model(), count);
        if (exportsPdf) {
            QSignalSpy finished(sheet, &PageManagerViewController::exportFinished);
            sheet->exportPdf(false, exported);
            test::waitFor([&] { return finished.count() > 0; });
            sheet->reject();
            return exported;
        }
        sheet->applyAndClose();
        EXPECT_TRUE(editor.save.saveInPlaceAfterLoad().ok());
        return path;
    }
};

} // namespace

TEST_F(PageManagerForeignAnnotations, EveryOperationAndOutputKeepsThemAsTheFileHeldThem)
{
    DAVU_REQUIRE_TOOLS("qpdf", "pdffonts", "pdfimages");
    const QStringList inputs{QStringLiteral("att_p2.pdf"), QStringLiteral("rich-co.pdf"),
                             QStringLiteral("foreign-extra.pdf"), QStringLiteral("loose-popups.pdf")};
    for (const QString& name : inputs) {
        for (const Operation& operation : operations()) {
            for (const bool exportsPdf : {false, true}) {
                SCOPED_TRACE(name.toStdString() + ", " + operation.name
                             + (exportsPdf ? ", Export PDF" : ", Done + Save"));
                const QString source = input(name);
                const QList<QStringList> before = annotationsByPage(source);
                const int attachments = documentAttachments(source);
                ASSERT_FALSE(before.isEmpty());
                // qpdf exits 3 when it only warns.
                const QString byQpdf = QDir(env.root()).filePath(QStringLiteral("qpdf.pdf"));
                const int qpdf = test::runProgram(
                    QStringLiteral("qpdf"), {QStringLiteral("--empty"), QStringLiteral("--pages"), source,
                                             operation.qpdfPages(int(before.size())), QStringLiteral("--"), byQpdf});
                ASSERT_TRUE(qpdf == 0 || qpdf == 3);
                const QString out =
                    run(source, operation, exportsPdf, QDir(env.root()).filePath(QStringLiteral("exported.pdf")));
                ASSERT_FALSE(out.isEmpty());

                QList<QStringList> expected;
                for (int page : operation.shown(int(before.size())))
                    expected << (page < 0 ? QStringList() : before[page]);
                const QList<QStringList> after = annotationsByPage(out);
                ASSERT_EQ(after.size(), expected.size());
                for (qsizetype p = 0; p < expected.size(); ++p)
                    EXPECT_EQ(after[p].join(u'\n').toStdString(), expected[p].join(u'\n').toStdString())
                        << "page " << p + 1;
                EXPECT_EQ(documentAttachments(out), attachments);
                EXPECT_EQ(test::sharedCount(out), test::sharedCount(byQpdf));
                QFile::remove(out);
            }
        }
    }
}

// A comment of another program changed in the editor goes through the page
// manager with what its model does not hold (name, author, rich text, dates,
// both popups); an annotation of ours stays ours, on its page.
TEST_F(PageManagerForeignAnnotations, AChangedCommentKeepsWhatItsModelDoesNotHold)
{
    const auto changeAndAdd = [](AnnotationStore& store) {
        for (AnyAnnotation model : store.annotations()) {
            if (!model.is<TextMarkupAnnotation>())
                continue;
            model.base().bounds.translate(0, -40);
            for (QRectF& quad : model.as<TextMarkupAnnotation>()->quads)
                quad.translate(0, -40);
            store.updateAnnotation(model.id(), model);
        }
        ShapeAnnotation ours;
        static_cast<AnnotationBase&>(ours) = AnnotationBase::fresh(1, QRectF(300, 100, 80, 40));
        ours.color = QStringLiteral("#FF0000");
        store.addAnnotations({AnyAnnotation(ours)});
    };
    for (const bool exportsPdf : {false, true}) {
        SCOPED_TRACE(exportsPdf ? "Export PDF" : "Done + Save");
        const QString source = input(QStringLiteral("loose-popups.pdf"));
        const QString out = run(source, operations().front(), exportsPdf,
                                QDir(env.root()).filePath(QStringLiteral("exported.pdf")), changeAndAdd);
        const PdfResult<PdfDocument> written = PdfDocument::openFile(out);
        ASSERT_TRUE(written.ok());
        // Page 2 became page 1.
        const QList<PdfAnnotation> listed = written.value().page(0).annotations();
        const auto named = [&listed](const QString& name) {
            for (const PdfAnnotation& a : listed)
                if (a.value(QStringLiteral("/NM")) == name)
                    return a;
            return PdfAnnotation();
        };
        const PdfAnnotation changed = named(QStringLiteral("pj-1"));
        ASSERT_FALSE(changed.isNull());
        EXPECT_LT(changed.bounds().top(), 690 - 30); // moved down
        EXPECT_EQ(changed.contents(), QStringLiteral("first comment"));
        EXPECT_EQ(changed.value(QStringLiteral("/T")), QStringLiteral("Reviewer"));
        EXPECT_EQ(changed.value(QStringLiteral("/RC")), QStringLiteral("<body>first comment</body>"));
        EXPECT_EQ(changed.value(QStringLiteral("/CreationDate")), QStringLiteral("D:20240521162811"));
        ASSERT_FALSE(changed.popup().isNull());
        EXPECT_EQ(changed.popup().parent(), changed);
        EXPECT_EQ(named(QStringLiteral("pj-1-extra")).parent(), changed);
        // The untouched note and its popup as they were.
        EXPECT_EQ(named(QStringLiteral("pj-2-popup")).parent(), named(QStringLiteral("pj-2")));
        // Ours: a square on the page it was put on, now page 1.
        QStringList squares;
        for (const PdfPage& page : written.value().pages())
            for (const PdfAnnotation& a : page.annotations())
                if (a.type() == QLatin1String("Square"))
                    squares << QStringLiteral("page %1 %2").arg(page.index() + 1).arg(a.bounds().left());
        EXPECT_EQ(squares, QStringList{QStringLiteral("page 1 300")});
        QFile::remove(out);
    }
}

// An export that burns a redaction in keeps them too, on the burnt page as
// on the others.
TEST_F(PageManagerForeignAnnotations, AnExportThatBurnsARedactionKeepsThem)
{
    const QString source = input(QStringLiteral("rich-co.pdf"));
    const QList<QStringList> before = annotationsByPage(source);
    ASSERT_EQ(before.size(), 4);
    ASSERT_FALSE(before[2].isEmpty());
    const auto redactPage3 = [](AnnotationStore& store) {
        RedactAnnotation redaction;
        static_cast<AnnotationBase&>(redaction) = AnnotationBase::fresh(2, QRectF(100, 100, 200, 100));
        store.addAnnotations({AnyAnnotation(redaction)});
    };
    const QString out =
        run(source, operations().front(), true, QDir(env.root()).filePath(QStringLiteral("exported.pdf")), redactPage3);
    // Page 3 became page 2, burnt: a picture without text.
    const PdfResult<PdfDocument> written = PdfDocument::openFile(out);
    ASSERT_TRUE(written.ok());
    EXPECT_TRUE(written.value().page(1).plainText().trimmed().isEmpty());
    EXPECT_EQ(annotationsByPage(out), (QList<QStringList>{before[1], before[2], before[3], before[0]}));
}
