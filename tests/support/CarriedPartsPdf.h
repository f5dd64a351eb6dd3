#pragma once

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfLink.h"
#include "platform/pdf/PdfPage.h"
#include "support/RawObjectsPdf.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace davu::test {

namespace carried {

struct Run {
    int exitCode = -1;
    QByteArray out; // standard output only
};

// Runs an outside program to the end (standard error set aside).
inline Run run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput()};
}

} // namespace carried

// Two pages that carry what a document holds besides its drawing: an
// outline of two entries (page 1 /XYZ 0 400; page 2 /XYZ 100 500, the top
// left of page 2, whose media box starts at 100 100), an internal link and
// a web link on page 1, page labels "i" then "A-5", /Info title and author,
// XMP metadata naming "Carried metadata", a document attachment doc.txt and
// on page 1 a file-attachment annotation holding note.txt.
inline QByteArray carriedPartsPdf()
{
    const QByteArray xmp =
        "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">"
        "Carried metadata</rdf:li></rdf:Alt></dc:description></rdf:Description></rdf:RDF></x:xmpmeta>"
        "<?xpacket end=\"w\"?>";
    QByteArray pdf = rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R /Outlines 8 0 R /PageLabels << /Nums [0 << /S /r >> 1 << /S /D /P (A-) "
        "/St 5 >>] >> /Metadata 11 0 R /Names << /EmbeddedFiles << /Names [(doc.txt) 12 0 R] >> >> >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 5 0 R /Resources << /Font << /F1 18 0 R >> "
        ">> /Annots [6 0 R 7 0 R 14 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [100 100 400 500] /Contents 17 0 R /Resources << /Font << /F1 18 0 R "
        ">> >> >>",
        rawStream("BT /F1 12 Tf 50 300 Td (Page one) Tj ET"),
        "<< /Type /Annot /Subtype /Link /Rect [50 50 150 70] /Border [0 0 0] /Dest [4 0 R /XYZ 100 500 0] >>",
        "<< /Type /Annot /Subtype /Link /Rect [50 100 150 120] /Border [0 0 0] /A << /S /URI /URI "
        "(https://example.com/) >> >>",
        "<< /Type /Outlines /First 9 0 R /Last 10 0 R /Count 2 >>",
        "<< /Title (Chapter One) /Parent 8 0 R /Next 10 0 R /Dest [3 0 R /XYZ 0 400 0] >>",
        "<< /Title (Chapter Two) /Parent 8 0 R /Prev 9 0 R /A << /S /GoTo /D [4 0 R /XYZ 100 500 0] >> >>",
        rawStream(xmp, "/Type /Metadata /Subtype /XML"),
        "<< /Type /Filespec /F (doc.txt) /UF (doc.txt) /EF << /F 13 0 R >> >>",
        rawStream("document attachment bytes", "/Type /EmbeddedFile"),
        "<< /Type /Annot /Subtype /FileAttachment /Rect [200 300 220 320] /FS 15 0 R /Contents (attached) "
        "/Name /Paperclip /F 4 >>",
        "<< /Type /Filespec /F (note.txt) /UF (note.txt) /EF << /F 16 0 R >> >>",
        rawStream("annotation attachment bytes", "/Type /EmbeddedFile"),
        rawStream("BT /F1 12 Tf 150 400 Td (Page two) Tj ET"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Title (Rich fixture) /Author (Tester) >>",
    });
    // The trailer follows the cross-reference table, so it may grow.
    pdf.replace("/Root 1 0 R >>", "/Root 1 0 R /Info 19 0 R >>");
    return pdf;
}

// The same, protected with AES-256 (R6) by qpdf: opens with `password`.
inline QByteArray protectedCarriedPartsPdf(const QString& password)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    const QString locked = dir.filePath(QStringLiteral("locked.pdf"));
    QFile out(plain);
    if (!out.open(QIODevice::WriteOnly) || out.write(carriedPartsPdf()) < 0)
        return {};
    out.close();
    if (carried::run(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), password, password, QStringLiteral("256"),
                                              QStringLiteral("--"), plain, locked})
            .exitCode
        != 0)
        return {};
    QFile in(locked);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Checks that the PDF at `path` (opening with `password` when not empty)
// carries everything carriedPartsPdf() holds, the way qpdf, pdfdetach,
// pdfinfo and our own reader see it. Needs qpdf, pdfdetach and pdfinfo.
inline void expectCarriedParts(const QString& path, const QString& password)
{
    QTemporaryDir dir;
    QStringList pass;
    if (!password.isEmpty())
        pass << QStringLiteral("--password=") + password;
    EXPECT_EQ(carried::run(QStringLiteral("qpdf"), pass + QStringList{QStringLiteral("--check"), path}).exitCode, 0);
    EXPECT_EQ(carried::run(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), path}).exitCode,
              password.isEmpty() ? 2 : 0);

    const carried::Run json = carried::run(QStringLiteral("qpdf"), pass + QStringList{QStringLiteral("--json"), path});
    const QJsonObject root = QJsonDocument::fromJson(json.out).object();
    const QJsonArray outlines = root.value(QStringLiteral("outlines")).toArray();
    ASSERT_EQ(outlines.size(), 2) << json.out.left(400).constData();
    EXPECT_EQ(outlines[0].toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Chapter One"));
    EXPECT_EQ(outlines[0].toObject().value(QStringLiteral("destpageposfrom1")).toInt(), 1);
    EXPECT_EQ(outlines[1].toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Chapter Two"));
    EXPECT_EQ(outlines[1].toObject().value(QStringLiteral("destpageposfrom1")).toInt(), 2);
    // Page 2 was drawn with its media box at the origin: its top left is now (0, 400).
    const QJsonArray dest = outlines[1].toObject().value(QStringLiteral("dest")).toArray();
    ASSERT_GE(dest.size(), 4);
    EXPECT_NEAR(dest[2].toDouble(), 0, 0.01);
    EXPECT_NEAR(dest[3].toDouble(), 400, 0.01);
    const QJsonArray labels = root.value(QStringLiteral("pagelabels")).toArray();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0].toObject().value(QStringLiteral("label")).toObject().value(QStringLiteral("/S")).toString(),
              QStringLiteral("/r"));
    const QJsonObject second = labels[1].toObject().value(QStringLiteral("label")).toObject();
    EXPECT_EQ(second.value(QStringLiteral("/P")).toString(), QStringLiteral("u:A-"));
    EXPECT_EQ(second.value(QStringLiteral("/St")).toInt(), 5);
    EXPECT_TRUE(root.value(QStringLiteral("attachments")).toObject().contains(QStringLiteral("doc.txt")));

    QStringList detachPass;
    if (!password.isEmpty())
        detachPass << QStringLiteral("-upw") << password;
    ASSERT_EQ(carried::run(QStringLiteral("pdfdetach"),
                      detachPass + QStringList{QStringLiteral("-saveall"), QStringLiteral("-o"), dir.path(), path})
                  .exitCode,
              0);
    const auto saved = [&dir](const char* name) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    };
    EXPECT_EQ(saved("doc.txt"), QByteArray("document attachment bytes"));
    // The annotation's file, under whatever name the copy gives it.
    QByteArrayList contents;
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            contents << f.readAll();
    }
    EXPECT_TRUE(contents.contains(QByteArray("annotation attachment bytes"))) << contents.join('|').constData();

    QStringList infoPass;
    if (!password.isEmpty())
        infoPass << QStringLiteral("-upw") << password;
    const carried::Run info = carried::run(QStringLiteral("pdfinfo"), infoPass + QStringList{path});
    EXPECT_TRUE(info.out.contains("Rich fixture")) << info.out.constData();
    EXPECT_TRUE(info.out.contains("Tester")) << info.out.constData();
    const carried::Run meta = carried::run(QStringLiteral("pdfinfo"), infoPass + QStringList{QStringLiteral("-meta"), path});
    EXPECT_TRUE(meta.out.contains("Carried metadata")) << meta.out.constData();

    // The links are live, the internal one leading to page 2's top left.
    PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    ASSERT_TRUE(opened.ok());
    PdfDocument document = opened.value();
    if (!password.isEmpty()) {
        ASSERT_TRUE(document.unlock(password));
    }
    ASSERT_EQ(document.pageCount(), 2);
    const QList<PdfLink> links = document.page(0).links();
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0].targetPage, 1);
    EXPECT_EQ(links[0].bounds, QRectF(50, 50, 100, 20));
    EXPECT_EQ(links[1].uri, QStringLiteral("https://example.com/"));
}

} // namespace davu::test
