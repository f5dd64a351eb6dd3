#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "PdfTestTools.h"
#include "support/ExternalTools.h"
#include "support/PdfjsReader.h"

using namespace davu;
using namespace davu::test;

namespace {

// A file of tests/platform: its folder and name.
QByteArray platformFixture(const char* name)
{
    QFile file(QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The subtypes of the annotations qpdf finds on each page, and whether it
// had to rebuild the file's table to read it.
struct QpdfReading {
    QList<QStringList> subtypes;
    bool rebuilt = false;

    static QpdfReading of(const QString& path)
    {
        QpdfReading reading;
        const ToolRun run =
            runTool(QStringLiteral("qpdf"), {QStringLiteral("--json"), path}, ToolRunOptions{ToolChannels::Separate});
        reading.rebuilt = run.err.contains("reconstruct");
        const QJsonObject json = QJsonDocument::fromJson(run.out).object();
        const QJsonObject objects = json.value("qpdf").toArray().at(1).toObject();
        const auto value = [&](const QJsonValue& ref) {
            return objects.value(QStringLiteral("obj:") + ref.toString()).toObject().value("value");
        };
        for (const QJsonValue& page : json.value("pages").toArray()) {
            QStringList found;
            QJsonValue annots = value(page.toObject().value("object")).toObject().value("/Annots");
            if (annots.isString())
                annots = value(annots);
            for (const QJsonValue& annot : annots.toArray())
                found.append(value(annot).toObject().value("/Subtype").toString());
            reading.subtypes.append(found);
        }
        return reading;
    }
};

} // namespace

// Files whose damage a save must get past, saved with a pen stroke: a
// damaged file is appended to (its bytes stay as they are), and every reader
// finds the stroke on its page and reads every page's text as in the input.
// qpdf reads the update through the tables where it read the input's.
TEST(PdfStrokeSave, TheStrokeIsOnItsPageForEveryReader)
{
    DAVU_REQUIRE_TOOLS("qpdf", "pdftotext", "mutool", "gs");
    struct Case {
        const char* what;
        const char* file;
        int page;
        bool appended;
    };
    const Case cases[] = {
        // MuPDF's scan reads an array left open on to the file's end.
        {"a trailer leaving an array open", "damaged/qpdf-bad16-trailer-array-left-open.pdf", 0, true},
        // No %PDF at the start: MuPDF repairs without reading the file's
        // end, and qpdf counts offsets from the %PDF.
        {"bytes before %PDF, first page", "damaged/qpdf-leading-junk-linearized-encrypted.pdf", 0, true},
        {"bytes before %PDF, a later page", "damaged/qpdf-leading-junk-linearized-encrypted.pdf", 16, true},
        // Bytes after the file's end (a file cut out of a mail): its last
        // "startxref" is out of the last kilobyte, where readers look first.
        // The update's section follows the file's own.
        {"bytes after the end", "damaged/xref-stream-bytes-after-its-end.pdf", 1, true},
        // A "startxref" that names no section: the update's section lists
        // every object, so no reader is sent into the file's broken chain.
        {"a startxref into an object", "damaged/damaged-labels-startxref-into-object.pdf", 2, true},
        // The same, protected: the update is encrypted with the file's own
        // key and carries its /Encrypt and /ID.
        {"RC4, a startxref into an object", "damaged/enc-rc4-startxref-at-obj.pdf", 1, true},
        {"AES-128, a startxref into an object", "damaged/enc-aes128-startxref-at-obj.pdf", 1, true},
        {"AES-256, a startxref into an object", "damaged/enc-aes256-startxref-at-obj.pdf", 2, true},
        // Written with the tree rebuilt and renumbered: no dictionary of a
        // page (its fonts, its annotations) may be shared with another.
        {"a page listed twice, resources inherited", "page-listed-twice/qpdf-duplicate-page-inherited.pdf", 0, false},
        {"a page listed twice", "page-listed-twice/qpdf-page-api-2.pdf", 0, false},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const PdfjsReader pdfjsReader;
    // Each case on its own: one that stops does not hide the others.
    const auto check = [&](const Case& c) {
        const QByteArray input = platformFixture(c.file);
        ASSERT_FALSE(input.isEmpty());
        const QString path = dir.filePath(QStringLiteral("input.pdf"));
        const QString saved = dir.filePath(QStringLiteral("saved.pdf"));
        QFile::remove(path);
        QFile::remove(saved);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(input), input.size());
        }
        const int pages = PdfDocument::openFile(path).value().pageCount();
        const QStringList poppler = popplerPageTexts(path, pages);
        const QStringList mutool = mutoolPageTexts(path, pages);
        const QStringList ghostscript = ghostscriptPageTexts(path, pages);
        const std::optional<QList<PdfjsPage>> pdfjs = pdfjsPages(path);
        const bool qpdfRebuilt = QpdfReading::of(path).rebuilt;
        {
            PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
            ASSERT_TRUE(opened.ok());
            const PdfDocument doc = opened.value();
            PdfPage page = doc.page(c.page);
            ASSERT_FALSE(page.isNull());
            PdfAnnotation stroke = PdfAnnotation::create(QStringLiteral("Ink"), QRectF(100, 100, 200, 60));
            stroke.setInkPaths({{QPointF(100, 100), QPointF(200, 130), QPointF(300, 160)}});
            ASSERT_TRUE(page.addAnnotation(stroke).ok());
            const PdfResult<PdfWritten> written = doc.writeToFile(saved);
            ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
            EXPECT_EQ(written.value().appended, c.appended);
        }
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().startsWith(input), c.appended);

        PdfResult<PdfDocument> reopened = PdfDocument::openFile(saved);
        ASSERT_TRUE(reopened.ok());
        PdfDocument ours = reopened.value();
        if (ours.isLocked())
            ASSERT_TRUE(ours.unlock(QString()));
        ASSERT_EQ(ours.pageCount(), pages);
        EXPECT_EQ(inksOn(ours.page(c.page)), 1);

        const QpdfReading qpdf = QpdfReading::of(saved);
        ASSERT_EQ(qpdf.subtypes.size(), pages);
        EXPECT_EQ(qpdf.subtypes[c.page].join(QLatin1Char(' ')).toStdString(), "/Ink");
        // qpdf rebuilds the table of the saved file only where it rebuilt the input's.
        EXPECT_TRUE(!qpdf.rebuilt || qpdfRebuilt);
        EXPECT_EQ(popplerPageTexts(saved, pages), poppler);
        EXPECT_EQ(mutoolPageTexts(saved, pages), mutool);
        EXPECT_EQ(ghostscriptPageTexts(saved, pages), ghostscript);
        EXPECT_EQ(runTool(QStringLiteral("pdfinfo"), {saved}).exitCode, 0);
        // pdf.js, where it is installed: every page it read reads as before,
        // and the stroke is on its page (and on the page object's other
        // place where the tree lists it twice).
        if (pdfjs) {
            const QList<PdfjsPage> pdfjsSaved = pdfjsPages(saved).value();
            ASSERT_EQ(pdfjsSaved.size(), pdfjs->size());
            for (int i = 0; i < pdfjs->size(); ++i) {
                if (!pdfjs->at(i).read)
                    continue;
                EXPECT_EQ(pdfjsSaved[i].text, pdfjs->at(i).text) << "pdf.js, page " << i + 1;
                QStringList expected = pdfjs->at(i).annotations;
                if (inksOn(ours.page(i)) == 1)
                    expected.append(QStringLiteral("Ink"));
                EXPECT_EQ(pdfjsSaved[i].annotations, expected) << "pdf.js, page " << i + 1;
            }
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        check(c);
    }
}
