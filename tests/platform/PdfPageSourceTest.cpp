// Documents made through a page source (pages read once for many copies)
// and new documents written once, renumbered in place: what comes out is
// what the usual ways make.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <deque>
#include <functional>

#include "PdfTestTools.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/base/PdfWriteTally.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfPageSource.h"
#include "support/DestinationsPdf.h"
#include "support/RichPdf.h"

using namespace davu;
using namespace davu::test;

namespace {

QString qpdfTool()
{
    return findTool(QStringLiteral("qpdf"));
}

// The written document as qpdf reads it, object numbers aside: every object
// reached from the trailer (its file identifier aside), numbered in the
// order a walk from the trailer meets it, stream data included. Two files
// with the same form hold the same objects, however each numbers them.
QString canonicalForm(const QByteArray& pdf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.pdf"));
    if (!writeFile(path, pdf))
        return QStringLiteral("unwritable");
    const ToolRun run = runTool(qpdfTool(), {QStringLiteral("--json=2"), QStringLiteral("--json-key=qpdf"),
                                         QStringLiteral("--json-stream-data=inline"), path},
                                ToolRunOptions{ToolChannels::Separate});
    if (run.exitCode != 0)
        return QStringLiteral("unreadable: ") + QString::fromUtf8(run.err);
    const QJsonObject objects = QJsonDocument::fromJson(run.out).object().value("qpdf").toArray().at(1).toObject();
    static const QRegularExpression reference(QStringLiteral("^(\\d+) \\d+ R$"));
    QMap<QString, int> ids;
    std::deque<QString> queue;
    std::function<QJsonValue(const QJsonValue&)> canon = [&](const QJsonValue& value) -> QJsonValue {
        if (value.isString() && reference.match(value.toString()).hasMatch()) {
            const QString key = QStringLiteral("obj:") + value.toString();
            if (!objects.contains(key))
                return QStringLiteral("missing");
            if (!ids.contains(key)) {
                ids.insert(key, int(ids.size()) + 1);
                queue.push_back(key);
            }
            return QStringLiteral("#%1").arg(ids.value(key));
        }
        if (value.isArray()) {
            QJsonArray out;
            for (const QJsonValue& v : value.toArray())
                out.append(canon(v));
            return out;
        }
        if (value.isObject()) {
            QJsonObject out;
            const QJsonObject in = value.toObject();
            for (const QString& k : in.keys()) // sorted
                out.insert(k, canon(in.value(k)));
            return out;
        }
        return value;
    };
    QJsonObject trailer = objects.value("trailer").toObject().value("value").toObject();
    trailer.remove(QStringLiteral("/ID"));
    QString form = QString::fromUtf8(QJsonDocument(canon(trailer).toObject()).toJson(QJsonDocument::Compact));
    while (!queue.empty()) {
        const QString key = queue.front();
        queue.pop_front();
        form += QStringLiteral("\n#%1 ").arg(ids.value(key))
                + QString::fromUtf8(QJsonDocument(canon(objects.value(key)).toObject()).toJson(QJsonDocument::Compact));
    }
    return form;
}

QString canonicalForm(const PdfResult<PdfDocument>& made, const PdfWriteOptions& options = {})
{
    if (!made.ok())
        return QStringLiteral("not made: ") + made.error().message;
    const PdfResult<QByteArray> bytes = made.value().writeToData(options);
    return bytes.ok() ? canonicalForm(bytes.value()) : QStringLiteral("not written: ") + bytes.error().message;
}

// Four pages "Page 1" … "Page 4" and an outline leading to them every way
// the index tells apart: a heading without a target (closed) over items to
// page 1 and, by a GoTo to a name of the /Names tree, page 2; an item to a
// name of /Dests (page 3) holding one to page 4 and a web link; items with
// two targets on different pages, with a name no destination has, and with
// a name that /Dests and the tree give different pages. The tree has two
// leaves, one value a destination object, one a dictionary, one leading to
// no page and one to a page by its number, as /Dests has one.
QByteArray outlinedPdf()
{
    auto page = [](int n) { return QByteArray::number(2 + n) + " 0 R"; }; // page n is object 2 + n
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R /Outlines 11 0 R /Dests 24 0 R /Names << /Dests 20 0 R >> >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 /MediaBox [0 0 200 200]"
        " /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>"};
    for (int n = 1; n <= 4; ++n)
        objects << "<< /Type /Page /Parent 2 0 R /Contents " + QByteArray::number(6 + n) + " 0 R >>";
    for (int n = 1; n <= 4; ++n)
        objects << rawStream("BT /F1 20 Tf 20 100 Td (Page " + QByteArray::number(n) + ") Tj ET");
    objects << "<< /Type /Outlines /First 12 0 R /Last 17 0 R /Count 5 >>"                                    // 11
            << "<< /Title (Part A) /Parent 11 0 R /Next 15 0 R /First 13 0 R /Last 14 0 R /Count -2 >>"          // 12
            << "<< /Title (A1) /Parent 12 0 R /Next 14 0 R /Dest [" + page(1) + " /Fit] >>"                     // 13
            << "<< /Title (A2) /Parent 12 0 R /Prev 13 0 R /A << /S /GoTo /D (n2) >> >>"                        // 14
            << "<< /Title (Part B) /Parent 11 0 R /Prev 12 0 R /Next 18 0 R /Dest /b3 /First 16 0 R"
               " /Last 25 0 R /Count 2 >>"                                                                      // 15
            << "<< /Title (B1) /Parent 15 0 R /Next 25 0 R /Dest [" + page(4) + " /FitH 50] >>"                 // 16
            << "<< /Title (Mixed) /Parent 11 0 R /Prev 19 0 R /Dest /n1 >>"                                     // 17
            << "<< /Title (Both) /Parent 11 0 R /Prev 15 0 R /Next 19 0 R /Dest [" + page(1)
                   + " /Fit] /A << /S /GoTo /D [" + page(4) + " /Fit] >> >>"                                    // 18
            << "<< /Title (Missing) /Parent 11 0 R /Prev 18 0 R /Next 17 0 R /Dest (nowhere) >>"                // 19
            << "<< /Kids [21 0 R 22 0 R] >>"                                                                    // 20
            << "<< /Limits [(n1) (n2)] /Names [(n1) [" + page(1) + " /Fit] (n2) 23 0 R] >>"                     // 21
            << "<< /Limits [(n4) (ny)] /Names [(n4) << /D [" + page(4) + " /Fit] >> (nx) [null /Fit] (ny) [2 /Fit]] >>" // 22
            << "[" + page(2) + " /XYZ 0 200 0]"                                                                 // 23
            << "<< /b3 [" + page(3) + " /Fit] /n1 [" + page(2) + " /Fit] /far [0 /Fit] >>"                     // 24
            << "<< /Title (Web) /Parent 15 0 R /Prev 16 0 R /A << /S /URI /URI (https://example.com/) >> >>"; // 25
    return rawObjectsPdf(objects);
}

// outlinedPdf written in ways the index does not vouch for, so that they
// are copied whole: the outline's last item leads back to the first, the
// tree holds a leaf written inside it, and /Dests is written in the catalog.
QByteArray tangledPdf()
{
    QByteArray pdf = outlinedPdf();
    pdf.replace("/Title (Mixed) /Parent 11 0 R /Prev 19 0 R", "/Title (Mixed) /Parent 11 0 R /Prev 19 0 R /Next 12 0 R");
    pdf.replace("<< /Kids [21 0 R 22 0 R] >>", "<< /Kids [21 0 R << /Limits [(n4) (n4)] /Names [(n4) [6 0 R /Fit]] >>] >>");
    pdf.replace("/Dests 24 0 R", "/Dests << /b3 [5 0 R /Fit] >>");
    return pdf;
}

// outlinedPdf whose second leaf lost a value, as a damaged file read
// leniently holds it: its keys and values out of step and its last key
// without a value.
QByteArray unpairedLeafPdf()
{
    QByteArray pdf = outlinedPdf();
    pdf.replace("/Names [(n4) << /D [6 0 R /Fit] >> (nx) [null /Fit] (ny) [2 /Fit]]",
                "/Names [(n4) << /D [6 0 R /Fit] >> (nx) (ny) [5 0 R /Fit]]");
    return pdf;
}

// outlinedPdf whose items hold keys a damaged file garbled: one leading to
// a destination, and, with `toItem`, one leading to another item.
QByteArray garbledItemsPdf(bool toItem)
{
    QByteArray pdf = outlinedPdf();
    pdf.replace("/Title (A1) /Parent 12 0 R", "/Title (A1) /PrevA 23 0 R /Parent 12 0 R");
    if (toItem)
        pdf.replace("/Title (B1) /Parent 15 0 R", "/Title (B1) /NextA [14 0 R] /Parent 15 0 R");
    return pdf;
}

struct SourceFixture {
    const char* name;
    QByteArray bytes;
};

QList<SourceFixture> sourceFixtures()
{
    return {{"rich", richPdf()},       {"destinations", destinationsPdf(2)}, {"outlined", outlinedPdf()},
            {"tangled", tangledPdf()}, {"unpaired leaf", unpairedLeafPdf()},
            {"garbled item keys", garbledItemsPdf(false)}, {"garbled item key to an item", garbledItemsPdf(true)}, {"direct", damagedPdfs().at(1).bytes}};
}

// Each page alone, the last and first in turn, and every page.
QList<QList<int>> ordersOfPages(int pages)
{
    QList<QList<int>> orders;
    QList<int> all;
    for (int i = 0; i < pages; ++i) {
        orders.append(QList<int>{i});
        all.append(i);
    }
    orders.append(QList<int>{pages - 1, 0});
    orders.append(all);
    return orders;
}

std::string describeOrder(const QList<int>& order)
{
    QStringList out;
    for (int index : order)
        out << QString::number(index + 1);
    return out.join(',').toStdString();
}

QString madePageText(const PdfResult<PdfDocument>& made, int index)
{
    return made.ok() ? made.value().page(index).string().trimmed() : QString();
}

} // namespace

// One read of the pages makes, part after part, what a read for each part
// makes: the pages, what they carry and what the catalog keeps of them.
TEST(PdfPageSource, EachDocumentIsWhatWithPagesMakes)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    for (const SourceFixture& fixture : sourceFixtures()) {
        const PdfDocument document = openPdf(fixture.bytes);
        const PdfPageSource source(document);
        ASSERT_EQ(source.pageCount(), document.pageCount()) << fixture.name;
        EXPECT_TRUE(source.unreadablePages().isEmpty()) << fixture.name;
        for (const QList<int>& order : ordersOfPages(document.pageCount())) {
            const QString expected = canonicalForm(document.withPages(order));
            ASSERT_FALSE(expected.startsWith(QStringLiteral("not"))) << fixture.name << ": " << expected.toStdString();
            EXPECT_EQ(canonicalForm(source.withPages(order)), expected)
                << fixture.name << " pages " << describeOrder(order);
        }
    }
}

// A page that moved, went or came since the pages were read is found where
// it is now; a page that cannot be read is named and never copied.
TEST(PdfPageSource, FindsPagesWhereTheyAreNowAndRefusesUnreadableOnes)
{
    PdfDocument document = openPdf(richPdf(2)); // Page 1 … Page 4, two empty pages
    const PdfPageSource source(document);
    ASSERT_TRUE(document.exchangePages(0, 3).ok());
    EXPECT_EQ(madePageText(source.withPages({0}), 0), QStringLiteral("Page 4"));
    ASSERT_TRUE(document.removePage(4).ok());
    EXPECT_EQ(madePageText(source.withPages({3, 1}), 0), QStringLiteral("Page 1"));
    EXPECT_FALSE(source.withPages({5}).ok()); // no longer there

    const PdfDocument damaged = openPdf(damagedPdfs().at(0).bytes); // page 2 is garbage
    const PdfPageSource broken(damaged);
    EXPECT_EQ(broken.unreadablePages(), damaged.unreadablePages());
    EXPECT_EQ(broken.unreadablePages(), QList<int>{1});
    EXPECT_FALSE(broken.withPages({1}).ok());
    const auto kept = broken.withPages({2, 0});
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(madePageText(kept, 0), QStringLiteral("Page 3"));
    EXPECT_EQ(madePageText(kept, 1), QStringLiteral("Page 1"));
}

// A new document its caller is done with is written once, renumbered in
// place, into a file or into memory: the file the snapshot's way writes,
// whole and usable after; with a page handle alive it takes the snapshot's
// way, so the handle keeps its page.
TEST(PdfPageSource, NewDocumentsWrittenOnceAreTheFilesTheSnapshotWayWrites)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    PdfWriteOptions once;
    once.lastUse = true;
    for (const SourceFixture& fixture : sourceFixtures()) {
        const PdfDocument document = openPdf(fixture.bytes);
        const QList<int> order{document.pageCount() - 1, 0};
        const QString expected = canonicalForm(document.withPages(order));
        const auto made = document.withPages(order);
        PdfWriteTally before = pdfWriteTally();
        EXPECT_EQ(canonicalForm(made, once), expected) << fixture.name;
        EXPECT_EQ(pdfWriteTally().documents - before.documents, 1) << fixture.name;
        const auto inFile = document.withPages(order);
        ASSERT_TRUE(inFile.ok());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("made.pdf"));
        before = pdfWriteTally();
        ASSERT_TRUE(inFile.value().writeToPrivateFile(path, once).ok());
        EXPECT_EQ(pdfWriteTally().documents - before.documents, 1) << fixture.name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(canonicalForm(file.readAll()), expected) << fixture.name;
        // Still whole: its pages read, and it writes the same again.
        ASSERT_TRUE(made.ok());
        EXPECT_EQ(made.value().pageCount(), 2);
        EXPECT_EQ(made.value().page(1).string().trimmed(), QStringLiteral("Page 1")) << fixture.name;
        EXPECT_EQ(canonicalForm(made), expected) << fixture.name;

        // The page before it taken out, the page left would move down to
        // the number that page had.
        const auto shrunk = [&] {
            auto made = document.withPages(order);
            EXPECT_TRUE(made.ok() && made.value().removePage(0).ok());
            return made;
        };
        const QString expectedShrunk = canonicalForm(shrunk());
        const auto held = shrunk();
        const PdfPage first = held.value().page(0);
        EXPECT_EQ(canonicalForm(held, once), expectedShrunk) << fixture.name;
        EXPECT_EQ(held.value().indexOf(first), 0) << fixture.name;
        EXPECT_EQ(first.string().trimmed(), QStringLiteral("Page 1")) << fixture.name;
    }
    // A document opened from bytes is never renumbered in place.
    const PdfDocument opened = openPdf(richPdf());
    const PdfPage page = opened.page(2);
    ASSERT_TRUE(opened.writeToData(once).ok());
    EXPECT_EQ(opened.indexOf(page), 2);
}
