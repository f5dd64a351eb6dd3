// Documents opened from a file read it on demand: the whole file is never
// read to show the first page, and saving still works from what stays on disk.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include "PdfTestTools.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/LargePdf.h"
#include "support/PackedPagesPdf.h"
#include "support/PdfFixtureBuilder.h"

using namespace davu;
using namespace davu::test;

TEST(PdfFileSource, OpeningALargeFileReadsOnlyWhatTheFirstPageNeeds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.pdf"));
    constexpr qint64 filler = 200LL * 1024 * 1024;
    ASSERT_TRUE(writeLargePdf(path, filler));
    ASSERT_GT(QFileInfo(path).size(), filler);

    const qint64 before = bytesReadByProcess();
    ASSERT_GE(before, 0) << "no /proc/self/io";
    PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    PdfDocument doc = opened.value();
    ASSERT_EQ(doc.pageCount(), 2);
    PdfResult<QImage> first = doc.page(0).render(QRectF(), 1.0);
    ASSERT_TRUE(first.ok());
    const qint64 read = bytesReadByProcess() - before;
    EXPECT_LT(read, 5LL * 1024 * 1024);

    // The page was really drawn from what was read: its text is there.
    const QImage& image = first.value();
    int dark = 0;
    for (int y = 150; y < 210; ++y)
        for (int x = 72; x < 300; ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 500);
}

// A save passes over the file a few times (copied, compared with what it
// appends to, written collected), each pass in large reads: MuPDF's seek
// before every small read must not make each one a fresh read of its own.
TEST(PdfFileSource, SavingALargeFileReadsItAFewTimesOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.pdf"));
    ASSERT_TRUE(writeLargePdf(path, 24LL * 1024 * 1024));
    const qint64 size = QFileInfo(path).size();

    PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    ASSERT_TRUE(opened.ok());
    PdfDocument doc = opened.value();
    ASSERT_TRUE(doc.page(0).addAnnotation(PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 50, 50))).ok());
    const qint64 before = bytesReadByProcess();
    ASSERT_GE(before, 0) << "no /proc/self/io";
    const QString out = dir.filePath(QStringLiteral("saved.pdf"));
    ASSERT_TRUE(doc.writeToFile(out).ok());
    EXPECT_LT(bytesReadByProcess() - before, 6 * size);

    PdfResult<PdfDocument> saved = PdfDocument::openFile(out);
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.value().pageCount(), 2);
    EXPECT_EQ(saved.value().page(0).annotations().size(), 1);
}

// Saving a document opened from a file reads the rest of it then, from the
// file as it was opened: a save that renamed a new file over it changes
// nothing, while bytes written into the same file are refused rather than
// mixed into the output.
TEST(PdfFileSource, WritesComeFromTheFileAsItWasOpened)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    const QByteArray original = PdfFixtureBuilder().addPages(2).build();
    ASSERT_TRUE(writeFile(path, original));

    PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    ASSERT_TRUE(opened.ok());
    PdfDocument doc = opened.value();
    ASSERT_TRUE(doc.page(1).addAnnotation(PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 50, 50))).ok());

    // Another file renamed over the name, as every save here does.
    const QString other = dir.filePath(QStringLiteral("other.pdf"));
    ASSERT_TRUE(writeFile(other, PdfFixtureBuilder().addPages(5).build()));
    ASSERT_TRUE(QFile::remove(path) && QFile::rename(other, path));

    for (bool incremental : {true, false}) {
        SCOPED_TRACE(incremental ? "appended" : "whole");
        PdfWriteOptions options;
        options.incremental = incremental;
        PdfResult<QByteArray> bytes = doc.writeToData(options);
        ASSERT_TRUE(bytes.ok()) << bytes.error().message.toStdString();
        if (incremental) {
            EXPECT_TRUE(bytes.value().startsWith(original));
        }
        PdfDocument back = openPdf(bytes.value());
        EXPECT_EQ(back.pageCount(), 2);
        EXPECT_EQ(back.page(1).annotations().size(), 1);
    }

    // Written into in place: nothing more is written from it.
    PdfResult<PdfDocument> again = PdfDocument::openFile(path);
    ASSERT_TRUE(again.ok());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Append));
        file.write("\n% appended by another program\n");
    }
    PdfResult<QByteArray> refused = again.value().writeToData();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, PdfErrorCode::SourceChanged);
}

// Another program's update appended to the open file leaves every byte the
// document read where it was: proven against what the document read of the
// file whole, the document is written as it was read, that update neither
// read nor written, also its pages it had not read yet. A file rewritten in
// place (also to its own size with its time set back), cut short, or never
// read whole is refused, saying so; one given another name is proven again.
TEST(PdfFileSource, AnUpdateAppendedToTheOpenFileIsProvenAndLeftUnread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    const QByteArray original =
        packedPagesPdf({QStringLiteral("First page"), QStringLiteral("Second page"), QStringLiteral("Third page")});
    ASSERT_FALSE(original.isEmpty());
    // Another program's own update: a square on the third page.
    PdfWriteOptions appended;
    appended.incremental = true;
    PdfDocument theirs = openPdf(original);
    ASSERT_TRUE(
        theirs.page(2).addAnnotation(PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 50, 50))).ok());
    const QByteArray theirUpdate = theirs.writeToData(appended).valueOr({}).mid(original.size());
    ASSERT_FALSE(theirUpdate.isEmpty());

    const QDateTime longAgo = QDateTime::currentDateTime().addDays(-1);
    const auto append = [](const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    struct Case {
        const char* what;
        bool readWhole; // before the change
        std::function<void(const QString&)> change;
        bool stands;
    };
    const Case cases[] = {
        {"their update appended", true, [&](const QString& file) { append(file, theirUpdate); }, true},
        {"appended before the file was read whole", false, [&](const QString& file) { append(file, theirUpdate); },
         false},
        {"a byte in the middle written over", true,
         [&](const QString& file) {
             QByteArray bytes = original;
             bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
             ASSERT_TRUE(writeFile(file, bytes));
         },
         false},
        {"a byte written over, its time set back", true,
         [&](const QString& file) {
             QByteArray bytes = original;
             bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
             ASSERT_TRUE(writeFile(file, bytes));
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.setFileTime(longAgo, QFileDevice::FileModificationTime));
         },
         false},
        {"given another name", true,
         [&](const QString& file) {
             const QString other = file + QStringLiteral(".other");
             ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
         },
         true},
        {"rewritten whole, their update in it", true,
         [&](const QString& file) { ASSERT_TRUE(writeFile(file, theirs.writeToData().valueOr({}))); }, false},
        {"cut short", true, [&](const QString& file) { ASSERT_TRUE(QFile::resize(file, original.size() / 2)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFile(path, original));
        // Written long ago: any write now gives it another time.
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
        }
        PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
        ASSERT_TRUE(opened.ok());
        PdfDocument doc = opened.value();
        if (c.readWhole) {
            const QString digest =
                QString::fromLatin1(QCryptographicHash::hash(original, QCryptographicHash::Sha256).toHex());
            EXPECT_EQ(doc.readOwnFile(), std::optional<QString>(digest));
        }
        // The second page is read; the third not yet.
        ASSERT_TRUE(
            doc.page(1).addAnnotation(PdfAnnotation::create(QStringLiteral("Circle"), QRectF(20, 20, 40, 40))).ok());
        EXPECT_TRUE(doc.fileUnchanged());

        c.change(path);
        if (!c.readWhole) {
            EXPECT_FALSE(doc.readOwnFile().has_value()) << "what it holds now is not what was opened";
        }
        EXPECT_FALSE(doc.fileUnchanged());
        EXPECT_EQ(doc.proveFileUnchanged(), c.stands);
        EXPECT_EQ(doc.fileUnchanged(), c.stands);
        for (bool incremental : {true, false}) {
            SCOPED_TRACE(incremental ? "appended to" : "written whole");
            PdfWriteOptions options;
            options.incremental = incremental;
            const PdfResult<QByteArray> written = doc.writeToData(options);
            if (!c.stands) {
                ASSERT_FALSE(written.ok());
                EXPECT_EQ(written.error().code, PdfErrorCode::SourceChanged);
                continue;
            }
            ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
            EXPECT_EQ(written.value().startsWith(original), incremental);
            EXPECT_FALSE(written.value().contains(theirUpdate));
            PdfDocument back = openPdf(written.value());
            ASSERT_EQ(back.pageCount(), 3);
            EXPECT_TRUE(back.page(2).plainText().contains(QStringLiteral("Third page")));
            EXPECT_EQ(back.page(2).annotations().size(), 0) << "their update is not this document's";
            EXPECT_EQ(back.page(1).annotations().size(), 1);
        }
        if (c.stands) {
            // Written into again since: not known until proven again.
            append(path, QByteArray("% another program\n"));
            EXPECT_FALSE(doc.fileUnchanged());
            EXPECT_TRUE(doc.proveFileUnchanged());
        }
    }
}

// What another program appends after the end of the open file is never
// read, not even where the document meets damage and rebuilds its table by
// reading the file to its end: the file ends for it where it ended.
TEST(PdfFileSource, WhatIsAppendedToTheOpenFileIsNeverRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    PdfFixtureBuilder builder;
    for (const char* text : {"First page", "Second page", "Third page"})
        builder.addPage(FixturePage{.lines = {QString::fromLatin1(text)}});
    QByteArray original = builder.build();
    // The third page's content, sent three bytes off by its row in the table:
    // reading it, MuPDF rebuilds the table from every object in the file.
    const qsizetype header = original.lastIndexOf(" 0 obj", original.indexOf("(Third page)"));
    const qsizetype start = original.lastIndexOf('\n', header) + 1;
    const QByteArray number = original.mid(start, header - start);
    const QByteArray row = QByteArray::number(start).rightJustified(10, '0') + " 00000 n";
    ASSERT_EQ(original.count(row), 1);
    original.replace(row, QByteArray::number(start + 3).rightJustified(10, '0') + " 00000 n");
    ASSERT_TRUE(writeFile(path, original));

    PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    ASSERT_TRUE(opened.ok());
    PdfDocument doc = opened.value();
    ASSERT_TRUE(doc.readOwnFile().has_value());
    // Another program's copy of that object, appended: the later copy is
    // the one a rebuilt table takes.
    const QByteArray content = "BT /F1 12 Tf 72 700 Td (Their page) Tj ET";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("\n" + number + " 0 obj\n<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n"
                   + content + "\nendstream\nendobj\n");
    }
    ASSERT_TRUE(doc.proveFileUnchanged());
    const QString third = doc.page(2).plainText();
    EXPECT_FALSE(third.contains(QStringLiteral("Their page"))) << third.toStdString();
    const PdfResult<QByteArray> written = doc.writeToData();
    ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    EXPECT_FALSE(written.value().contains("Their page"));
}

// Another program cuts the open file short (as `truncate` does) and later
// puts it back byte for byte. Meanwhile the pages whose objects lay past
// the cut cannot be read: they fail, and the document never rebuilds its
// table from what is left, which would leave it without pages. Put back,
// every page reads as it did, the document is not taken for a damaged one,
// and it is written whole with the change made before the cut.
TEST(PdfFileSource, AFileCutShortAndPutBackReadsEveryPageAgain)
{
    const QStringList texts{QStringLiteral("Page one"), QStringLiteral("Page two"), QStringLiteral("Page three"),
                            QStringLiteral("Page four"), QStringLiteral("Page five")};
    const QByteArray original = packedPagesPdf(texts);
    ASSERT_FALSE(original.isEmpty());
    struct Case {
        const char* what;
        qint64 cutAt;
        bool readWhileShort; // the pages drawn and their text read while the file is short
    };
    const Case cases[] = {
        {"a third left, pages read meanwhile", original.size() / 3, true},
        {"its header left, pages read meanwhile", 200, true},
        {"a third left, nothing read meanwhile", original.size() / 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.pdf"));
        ASSERT_TRUE(writeFile(path, original));
        PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
        ASSERT_TRUE(opened.ok());
        PdfDocument doc = opened.value();
        ASSERT_TRUE(doc.readOwnFile().has_value());
        ASSERT_EQ(doc.pageCount(), int(texts.size()));
        const PdfAnnotation square = PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 50, 50));
        ASSERT_TRUE(doc.page(0).addAnnotation(square).ok());

        ASSERT_TRUE(QFile::resize(path, c.cutAt));
        if (c.readWhileShort) {
            int failed = 0;
            for (int i = 0; i < int(texts.size()); ++i) {
                failed += !doc.page(i).render(QRectF(), 0.5).ok();
                const QString text = doc.page(i).plainText();
                EXPECT_TRUE(text.isEmpty() || text.contains(texts[i])) << text.toStdString();
            }
            EXPECT_GT(failed, 0) << "a page whose objects are gone is not drawn as blank";
            EXPECT_EQ(doc.pageCount(), int(texts.size()));
        }
        ASSERT_TRUE(writeFile(path, original));
        ASSERT_EQ(doc.pageCount(), int(texts.size()));
        for (int i = 0; i < int(texts.size()); ++i) {
            EXPECT_TRUE(doc.page(i).render(QRectF(), 0.5).ok()) << i;
            EXPECT_TRUE(doc.page(i).plainText().contains(texts[i])) << i;
        }
        EXPECT_FALSE(doc.isDamaged());
        ASSERT_TRUE(doc.proveFileUnchanged());
        const PdfResult<QByteArray> written = doc.writeToData();
        ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
        PdfDocument back = openPdf(written.value());
        ASSERT_EQ(back.pageCount(), int(texts.size()));
        for (int i = 0; i < int(texts.size()); ++i)
            EXPECT_TRUE(back.page(i).plainText().contains(texts[i])) << i;
        EXPECT_EQ(back.page(0).annotations().size(), 1);
    }
}
