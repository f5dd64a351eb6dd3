// Copies of a document opened from a file and changed since: the file with
// the changes on top where the file is sound, reading exactly as a copy
// written out whole reads; a damaged file's copy still written whole.
#include <gtest/gtest.h>

#include <QHash>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <functional>

#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"
#include "support/DamagedPdf.h"
#include "support/ExternalToolsFinder.h"
#include "support/FirstPagesInRounds.h"

using namespace davu;

namespace {

const QString othersFixtures = QStringLiteral(DAVU_SOURCE_DIR "/tests/editor/foreign/");

// What a reader finds from one object on: every entry and element, streams
// decoded, other objects followed where first met and named by the order
// they were met in (a copy written whole numbers them anew). The way back up
// (/Parent, an annotation's /P) is left, or a page would reach every page.
void describe(const PdfObject& object, QHash<int, int>& met, QStringList& out, int depth = 0)
{
    if (const int number = object.objectNumber(); number > 0) {
        if (met.contains(number)) {
            out << QStringLiteral("@%1").arg(met.value(number));
            return;
        }
        met.insert(number, int(met.size()));
    }
    if (depth > 24) {
        out << QStringLiteral("...");
        return;
    }
    switch (object.kind()) {
    case PdfObject::Kind::Array:
        out << QStringLiteral("[");
        for (int i = 0; i < object.size(); ++i)
            describe(object.at(i), met, out, depth + 1);
        out << QStringLiteral("]");
        return;
    case PdfObject::Kind::Dictionary:
    case PdfObject::Kind::Stream:
        out << QStringLiteral("<<");
        for (const QString& key : object.keys()) {
            // A stream's stored form (its filters and length) may differ;
            // what it decodes to may not.
            const bool stored = object.isStream()
                                && (key == QLatin1String("Length") || key == QLatin1String("Filter")
                                    || key == QLatin1String("DecodeParms"));
            if (stored || key == QLatin1String("Parent") || key == QLatin1String("P"))
                continue;
            out << QLatin1Char('/') + key;
            describe(object.get(key), met, out, depth + 1);
        }
        out << QStringLiteral(">>");
        if (object.isStream()) {
            const PdfResult<PdfStreamData> data = object.streamData();
            out << (data.ok() ? QString::fromLatin1(data.value().data.toBase64()) : QStringLiteral("unreadable"));
        }
        return;
    default: out << object.toVariant().toString() << QString::number(int(object.kind()));
    }
}

struct Reading {
    int pages = 0;
    QStringList objects;
    QList<QImage> drawn;
};

Reading readingOf(const PdfDocument& doc)
{
    Reading reading;
    reading.pages = doc.pageCount();
    QHash<int, int> met;
    for (int i = 0; i < reading.pages; ++i) {
        const PdfPage page = doc.page(i);
        reading.objects << QStringLiteral("page %1 with %2 annotations").arg(i).arg(page.annotations().size());
        describe(PdfObject::pageDictionary(page), met, reading.objects);
        const PdfResult<QImage> image = page.render(QRectF(), 0.5);
        reading.drawn << (image.ok() ? image.value() : QImage());
    }
    return reading;
}

// What the copy read before it was made without writing the whole document.
PdfDocument wholeWrittenCopy(const PdfDocument& doc)
{
    PdfWriteOptions whole;
    whole.layout = PdfLayout::Classic;
    const PdfResult<QByteArray> bytes = doc.writeToData(whole);
    return bytes.ok() ? PdfDocument::openData(bytes.value()).value() : PdfDocument();
}

// An appended update's trailer names the section before it.
bool appendedToTheFile(const PdfDocument& copy)
{
    return PdfObject::trailer(copy).contains(QStringLiteral("Prev"));
}

void expectSameReading(const PdfDocument& copy, const PdfDocument& whole)
{
    const Reading mine = readingOf(copy);
    const Reading theirs = readingOf(whole);
    EXPECT_EQ(mine.pages, theirs.pages);
    EXPECT_EQ(mine.objects, theirs.objects);
    ASSERT_EQ(mine.drawn.size(), theirs.drawn.size());
    for (qsizetype i = 0; i < mine.drawn.size(); ++i) {
        EXPECT_FALSE(mine.drawn[i].isNull()) << "page " << i;
        EXPECT_EQ(mine.drawn[i], theirs.drawn[i]) << "page " << i;
    }
}

} // namespace

// The editor's changes: annotations taken off pages (as the import takes
// other programs' notes in), one added, a page turned, a page and its
// objects removed; and all of them at once.
TEST(PdfChangedCopy, ASoundFilesCopyIsTheFileWithTheChangesAndReadsAsAWholeCopy)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = test::firstPagesInRounds(
        dir.path(), othersFixtures,
        {QStringLiteral("foreign-notes-turned-90"), QStringLiteral("foreign-without-appearances"),
         QStringLiteral("rich-co")},
        2);
    ASSERT_FALSE(plain.isEmpty());
    // The same objects in object streams, under a cross-reference stream.
    const QString packed = dir.filePath(QStringLiteral("packed.pdf"));
    ASSERT_EQ(test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--object-streams=generate"), plain, packed}).exitCode,
              0);

    const auto takeOff = [](PdfDocument& d, int page) {
        const QList<PdfAnnotation> listed = d.page(page).annotations();
        ASSERT_FALSE(listed.isEmpty());
        EXPECT_GT(d.page(page).removeAnnotations(listed), 0);
        EXPECT_TRUE(d.page(page).annotations().isEmpty());
    };
    struct Case {
        const char* name;
        std::function<void(PdfDocument&)> change;
    };
    const Case cases[] = {
        {"annotations taken off every page",
         [&](PdfDocument& d) {
             for (int i = 0; i < d.pageCount(); ++i)
                 if (!d.page(i).annotations().isEmpty())
                     takeOff(d, i);
         }},
        {"an annotation added",
         [](PdfDocument& d) {
             ASSERT_TRUE(
                 d.page(1).addAnnotation(PdfAnnotation::create(QStringLiteral("Square"), QRectF(40, 40, 120, 60))).ok());
         }},
        {"a page turned", [](PdfDocument& d) { ASSERT_TRUE(d.page(2).setRotation(90).ok()); }},
        {"a page removed", [](PdfDocument& d) { ASSERT_TRUE(d.removePage(3).ok()); }},
        {"all of them",
         [&](PdfDocument& d) {
             takeOff(d, 0);
             takeOff(d, 4);
             ASSERT_TRUE(
                 d.page(1).addAnnotation(PdfAnnotation::create(QStringLiteral("Circle"), QRectF(10, 10, 50, 50))).ok());
             ASSERT_TRUE(d.page(2).setRotation(270).ok());
             ASSERT_TRUE(d.removePage(5).ok());
         }},
    };
    for (const QString& path : {plain, packed}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(path.toStdString());
            SCOPED_TRACE(c.name);
            PdfDocument doc = PdfDocument::openFile(path).value();
            const Reading before = readingOf(doc);
            c.change(doc);
            const PdfDocument whole = wholeWrittenCopy(doc);
            ASSERT_FALSE(whole.isNull());

            PdfResult<PdfDocument> copy = doc.clone();
            ASSERT_TRUE(copy.ok()) << copy.error().message.toStdString();
            EXPECT_TRUE(appendedToTheFile(copy.value()));
            expectSameReading(copy.value(), whole);
            EXPECT_NE(readingOf(copy.value()).objects, before.objects);

            // Making a copy leaves the document changed: the next copy holds
            // the changes too.
            PdfResult<PdfDocument> again = doc.clone();
            ASSERT_TRUE(again.ok());
            expectSameReading(again.value(), whole);

            // The copy is its own: changing it leaves the document and the file alone.
            ASSERT_TRUE(copy.value().removePage(0).ok());
            EXPECT_EQ(doc.pageCount(), whole.pageCount());
            EXPECT_EQ(readingOf(PdfDocument::openFile(path).value()).objects, before.objects);
        }
    }
}

// A file MuPDF had to repair is not appended to: its copy is written whole,
// mended as every write mends it, and reads as the document does.
TEST(PdfChangedCopy, ADamagedFilesCopyIsStillWrittenWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("damaged.pdf"));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(test::threePagePdf(test::PdfDamage::pageObjLineFlipped));
    }
    PdfDocument doc = PdfDocument::openFile(path).value();
    ASSERT_TRUE(doc.isDamaged());
    const int pages = doc.pageCount();
    ASSERT_TRUE(doc.page(pages - 1).setRotation(90).ok());

    PdfResult<PdfDocument> copy = doc.clone();
    ASSERT_TRUE(copy.ok()) << copy.error().message.toStdString();
    EXPECT_FALSE(appendedToTheFile(copy.value()));
    EXPECT_EQ(copy.value().pageCount(), pages);
    EXPECT_EQ(copy.value().page(pages - 1).rotation(), 90);
    expectSameReading(copy.value(), wholeWrittenCopy(doc));
}
