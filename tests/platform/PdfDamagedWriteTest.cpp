#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/DamagedPdf.h"

using namespace davu;
using namespace davu::test;

namespace {

QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct DamagedCase {
    const char* name;
    QByteArray bytes;
};

QList<DamagedCase> damagedCases()
{
    return {
        {"first page unreadable", fixture("damaged-3-pages-first-unreadable.pdf")},
        {"stream length refers to itself", fixture("stream-length-refers-to-itself.pdf")},
        {"self length from the pdf.js corpus", fixture("pdfjs-poppler-91414-0-53.pdf")},
        // Found by the writer's fuzzer (tools/fuzz-pdfwrite.sh).
        {"a stale page tree after the end, found only by a repair",
         fixture("unreferenced-object-at-wrong-offset-stale-tree-after-eof.pdf")},
        {"an /Encrypt entry naming an object that is not there", fixture("encrypt-entry-names-missing-object-first-page-unreadable.pdf")},
        {"the tree's root is its own parent", fixture("pages-root-is-its-own-parent-first-page-unreadable.pdf")},
        {"a node listed twice", fixture("node-listed-twice-its-only-page-unreadable.pdf")},
        {"a catalog whose pages have no kids", fixture("catalog-pages-without-kids-or-count.pdf")},
        {"kids holding the debris of a reference", fixture("kids-with-debris-of-a-reference.pdf")},
        {"page object line flipped", threePagePdf(PdfDamage::pageObjLineFlipped)},
        {"kids entry flipped", threePagePdf(PdfDamage::kidsEntryFlipped)},
        {"page type flipped", threePagePdf(PdfDamage::pageTypeFlipped)},
        {"count too large", threePagePdf(PdfDamage::countTooLarge)},
        {"cut at last page", threePagePdf(PdfDamage::cutAtLastPage)},
    };
}

int pagesIn(const QByteArray& bytes)
{
    PdfResult<PdfDocument> reopened = PdfDocument::openData(bytes);
    return reopened.ok() ? reopened.value().pageCount() : -1;
}

int pagesIn(const QString& path)
{
    PdfResult<PdfDocument> reopened = PdfDocument::openFile(path);
    return reopened.ok() ? reopened.value().pageCount() : -1;
}

} // namespace

// Writing, cloning and snapshotting a damaged document read it and nothing
// else: the open document keeps every page it counts, and whatever is written
// holds that many pages too (a page nothing is left of is written blank), or
// the write fails. Both for a document read from a file and from bytes.
TEST(PdfDamagedWrite, WritesNeverChangeTheOpenDocumentNorDropPages)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const DamagedCase& c : damagedCases()) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.name;
        const QString path = dir.filePath(QStringLiteral("case-%1.pdf").arg(++n));
        {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.bytes);
        }
        for (bool fromFile : {true, false}) {
            const QString what = QString::fromLatin1(c.name) + (fromFile ? QStringLiteral(" (file)") : QStringLiteral(" (bytes)"));
            PdfResult<PdfDocument> opened = fromFile ? PdfDocument::openFile(path) : PdfDocument::openData(c.bytes);
            if (!opened.ok())
                continue; // refusing a file is fine; changing it is not
            const PdfDocument doc = opened.value();
            const int pages = doc.pageCount();

            PdfResult<QByteArray> data = doc.writeToData();
            EXPECT_EQ(doc.pageCount(), pages) << what.toStdString();
            if (data.ok())
                EXPECT_EQ(pagesIn(data.value()), pages) << what.toStdString();

            PdfResult<PdfDocument> copy = doc.clone();
            EXPECT_EQ(doc.pageCount(), pages) << what.toStdString();
            if (copy.ok())
                EXPECT_EQ(copy.value().pageCount(), pages) << what.toStdString();

            // Saved twice, as a user presses Ctrl+S twice: the second save
            // is no shorter than the first.
            const QString saved = dir.filePath(QStringLiteral("saved.pdf"));
            for (int round = 0; round < 2; ++round) {
                QFile::remove(saved);
                const PdfResult<PdfWritten> written = doc.writeToFile(saved);
                EXPECT_EQ(doc.pageCount(), pages) << what.toStdString() << " round " << round;
                if (written.ok())
                    EXPECT_EQ(pagesIn(saved), pages) << what.toStdString() << " round " << round;
                else
                    EXPECT_FALSE(QFile::exists(saved)) << what.toStdString();
            }
            for (int i = 0; i < pages; ++i)
                (void)doc.page(i); // still readable as far as it was
        }
    }
}

// A page nothing is left of is written as an empty page in its place, so
// the pages after it keep their numbers (and edits on them their page).
TEST(PdfDamagedWrite, LostPagesKeepTheirPlaces)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList saved; // each page's text after a save
    } cases[] = {
        {"first page object unreadable", threePagePdf(PdfDamage::pageObjLineFlipped), {"", "P2", "P3"}},
        {"second kid damaged", threePagePdf(PdfDamage::kidsEntryFlipped), {"P1", "", "P3"}},
        {"a /Count larger than the tree", threePagePdf(PdfDamage::countTooLarge), {"P1", "P2", "P3", "", "", "", ""}},
        {"intact", threePagePdf(), {"P1", "P2", "P3"}},
    };
    for (const auto& c : cases) {
        PdfResult<PdfDocument> opened = PdfDocument::openData(c.bytes);
        ASSERT_TRUE(opened.ok()) << c.name;
        PdfResult<QByteArray> written = opened.value().writeToData();
        ASSERT_TRUE(written.ok()) << c.name;
        PdfResult<PdfDocument> saved = PdfDocument::openData(written.value());
        ASSERT_TRUE(saved.ok()) << c.name;
        QStringList texts;
        for (const PdfPage& page : saved.value().pages())
            texts.append(page.string().trimmed());
        EXPECT_EQ(texts, c.saved) << c.name;
    }
}
