// The flattened copy keeps what the document carries besides its drawing:
// outline, links, page labels, information, XMP and attached files, whether
// the document is protected or not, through the editor's export and the
// library's.
#include "DoctoolsTestSupport.h"

#include "doctools/FlattenedExport.h"
#include "doctools/SecurityEngines.h"
#include "model/AttachmentStorageService.h"
#include "model/FileAttachAnnotation.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"

#include "support/CarriedPartsPdf.h"
#include "support/DamagedPdf.h"
#include "support/RawObjectsPdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace davu::test {
namespace {

// Runs two inputs, plain and protected, through two routes, the editor's request and the library's
// function, and holds all four copies to the same expectations.
TEST(FlattenedExport, KeepsOutlineLinksLabelsInformationAndAttachments)
{
    DAVU_REQUIRE_TOOLS("qpdf", "pdfdetach", "pdfinfo");
    const QString password = QStringLiteral("r6 secret");
    struct Case {
        const char* name;
        bool isProtected;
        bool throughLibrary;
    };
    const Case cases[] = {
        {"editor, plain", false, false},
        {"editor, protected", true, false},
        {"library, plain", false, true},
        {"library, protected", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray source = c.isProtected ? protectedCarriedPartsPdf(password) : carriedPartsPdf();
        ASSERT_FALSE(source.isEmpty());
        PdfResult<PdfDocument> opened = PdfDocument::openData(source);
        ASSERT_TRUE(opened.ok());
        PdfDocument document = opened.value();
        // The document must be unlocked before either route is taken, since both read its pages.
        if (c.isProtected) {
            ASSERT_TRUE(document.unlock(password));
        }
        // Empty for a plain document, so the check on the written copy is told to expect no
        // password.
        const QString given = c.isProtected ? password : QString();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("flat.pdf"));
        if (c.throughLibrary) {
            // No protection is passed on this route; the function has only the document to take it
            // from.
            ToolResult<FlattenedExport::Output> exported = exportFlattenedCopy(document, QStringLiteral("Rich"));
            ASSERT_TRUE(exported.ok());
            ASSERT_TRUE(FlattenedExport::write(exported.value(), path).ok());
        } else {
            FlattenedExport::Request request;
            request.document = document;
            // The editor's route states the protection itself. Without this line the request would
            // keep its default, and the copy would not be asked to take over the document's
            // password.
            request.protection = PdfOutputProtection::like(document);
            ToolResult<FlattenedExport::Output> made = FlattenedExport::make(request);
            ASSERT_TRUE(made.ok());
            ASSERT_TRUE(FlattenedExport::write(made.value(), path).ok());
        }
        // Works on the file on disk, so it covers write as well as the making of the copy.
        expectCarriedParts(path, given);
        // Flattened still: the drawing is there, and no annotation but the
        // links and the attached file is left to edit.
        PdfResult<PdfDocument> flat = PdfDocument::openFile(path);
        // This is a new document opened from the copy, so the earlier unlock does not count and
        // the password is needed again.
        ASSERT_TRUE(flat.ok());
        if (c.isProtected) {
            ASSERT_TRUE(flat.value().unlock(password));
        }
        QStringList kinds;
        for (const PdfAnnotation& a : flat.value().page(0).annotations())
            kinds << a.type();
        // The list is compared in order: the page's two links come first and the attached file
        // last.
        EXPECT_EQ(kinds, (QStringList{"Link", "Link", "FileAttachment"}));
        EXPECT_TRUE(flat.value().page(1).string().contains(QStringLiteral("Page two")));
        if (c.throughLibrary)
            QDir(QFileInfo(path).path()).removeRecursively();
    }
}

// One page whose catalog holds the attached files `tree` (a name tree body,
// objects from 5 on), each file's stream holding "bytes of <name>".
QByteArray attachedFilesPdf(const QByteArray& tree, const QList<QByteArray>& more)
{
    // Objects are numbered by their place in the list, starting at 1: catalog, page tree, page and
    // contents take 1 to 4. That is why references inside `tree` and `more` start at 5, and why
    // adding a body here would shift them all.
    QList<QByteArray> bodies = {
        "<< /Type /Catalog /Pages 2 0 R" + tree + " >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 4 0 R >>",
        rawStream("0 0 1 rg 10 10 50 50 re f"),
    };
    return rawObjectsPdf(bodies + more);
}

// `stream` is the object number of the file's data, so fileSpec("a.txt", 6) refers to "6 0 R". The
// name goes into a PDF string as it is and must hold no backslash or unbalanced parenthesis.
QByteArray fileSpec(const char* name, int stream)
{
    return "<< /Type /Filespec /F (" + QByteArray(name) + ") /EF << /F " + QByteArray::number(stream) + " 0 R >> >>";
}

// The content is derived from the name, so a test can tell from the bytes alone whether a file was
// mixed up with another.
QByteArray fileStream(const char* name)
{
    return rawStream("bytes of " + QByteArray(name), "/Type /EmbeddedFile");
}

// The editor's attached file (the recovered one of another program's
// file-attachment annotation) joins the document's attached files in the
// flattened copy, whatever shape their name tree has; the bytes are the same.
// A file other readers read whole exports whole, through the editor's export
// and the library's; one with a page that cannot be read is refused, and the
// refusal names that page.
TEST(FlattenedExport, ExportsWhatReadsWholeAndNamesAPageThatCannotBeRead)
{
    // %1 takes the page number as a reader counts it, from 1. Both routes are given the name
    // "Doc", so one text fits both.
    const QString unreadable = QStringLiteral("Page %1 of \"Doc\" could not be read. Nothing was made.");
    // Either `texts` or `refusal` is filled. An empty refusal stands for success, as `error` also
    // stays empty then.
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList texts;   // of the copy, when one is made
        QString refusal;     // else
    };
    const Case cases[] = {
        {"pages written directly in /Kids", directKidsPdf(), {"Potato", "Salad"}, {}},
        {"a page the tree lost", threePagePdf(PdfDamage::kidsEntryFlipped), {}, unreadable.arg(2)},
        {"cut short at the last page", threePagePdf(PdfDamage::cutAtLastPage), {}, unreadable.arg(3)},
    };
    for (const Case& c : cases) {
        for (const bool throughLibrary : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (throughLibrary ? ", library" : ", editor"));
            // Opened afresh each time: reading pages must not depend on what was read before.
            PdfResult<PdfDocument> opened = PdfDocument::openData(c.bytes);
            ASSERT_TRUE(opened.ok());
            QString error;
            // Only a starting value, replaced in both branches below.
            ToolResult<FlattenedExport::Output> made = ToolResult<FlattenedExport::Output>::failure({});
            if (throughLibrary) {
                made = exportFlattenedCopy(opened.value(), QStringLiteral("Doc"));
            } else {
                FlattenedExport::Request request;
                request.document = opened.value();
                // The library's function gets the name as an argument; the request needs it here
                // so that the refusal can name the document.
                request.documentName = QStringLiteral("Doc");
                made = FlattenedExport::make(request);
            }
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("flat.pdf"));
            if (made.ok()) {
                // Failures of making and of writing end up in the same string, so a copy that is
                // made but cannot be written fails the comparison below too.
                if (ToolStatus written = FlattenedExport::write(made.value(), path); !written)
                    error = written.error().text;
            } else {
                error = made.error().text;
            }
            // For the damaged files this compares the full message, page number included. For the
            // readable one it demands that no error came up.
            EXPECT_EQ(error, c.refusal);
            // A refused document has left no copy to open.
            if (c.texts.isEmpty())
                continue;
            PdfResult<PdfDocument> flat = PdfDocument::openFile(path);
            ASSERT_TRUE(flat.ok());
            QStringList texts;
            for (int i = 0; i < flat.value().pageCount(); ++i)
                texts.append(flat.value().page(i).string().trimmed());
            // Comparing the whole list checks the number and order of the pages along with their
            // text.
            EXPECT_EQ(texts, c.texts);
        }
    }
}

// Combines one file attached in the editor with documents that have no attached files, a name tree
// directly in the catalog, and a tree with a level of /Kids. In the end qpdf lists and extracts
// the files, so the result does not rest on the program's own reader.
TEST(FlattenedExport, EmbedsTheEditorsAttachedFileBesideTheDocumentsOwn)
{
    if (!hasTool(QStringLiteral("qpdf"))) {
        GTEST_SKIP() << "qpdf is not installed";
    }
    // Set up before the storage service is asked for its directory, so that the stored file
    // belongs to this test's environment.
    TempEnvironment env;
    const AttachmentStorageService files;
    QDir().mkpath(files.storageDirectory());
    // The name on disk has to match `fileName` below. `displayName` is the one under which the
    // file appears in the copy.
    QFile stored(files.storageDirectory() + QStringLiteral("/note-1.txt"));
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
    stored.write("annotation attachment bytes");
    stored.close();
    FileAttachAnnotation attachment;
    // Assigns just the base part, here page 0 and the rectangle, and leaves the members of the
    // derived type to be filled in below.
    static_cast<AnnotationBase&>(attachment) = AnnotationBase::fresh(0, QRectF(200, 300, 20, 20));
    attachment.fileName = QStringLiteral("note-1.txt");
    attachment.displayName = QStringLiteral("note.txt");
    // The length of the stored text: 10 + 1 + 10 + 1 + 5 = 27 bytes.
    attachment.fileSize = 27;

    struct Case {
        const char* name;
        QByteArray pdf;
        QStringList documentFiles;
    };
    // In the two-level case object 5 holds the names, 6 the tree's root and 7 and 8 its leaves.
    // The leaves point to the file specifications 9 and 11, whose data are 10 and 12. A body added
    // or removed in between would break these references.
    const Case cases[] = {
        {"no attached files", attachedFilesPdf({}, {}), {}},
        {"tree inline in the catalog",
         attachedFilesPdf(" /Names << /EmbeddedFiles << /Names [(a.txt) 5 0 R] >> >>", {fileSpec("a.txt", 6), fileStream("a.txt")}),
         {"a.txt"}},
        {"tree of two levels",
         attachedFilesPdf(" /Names 5 0 R",
                          {"<< /EmbeddedFiles 6 0 R >>", "<< /Kids [7 0 R 8 0 R] >>",
                           "<< /Limits [(a.txt) (a.txt)] /Names [(a.txt) 9 0 R] >>",
                           "<< /Limits [(b.txt) (b.txt)] /Names [(b.txt) 11 0 R] >>", fileSpec("a.txt", 10),
                           fileStream("a.txt"), fileSpec("b.txt", 12), fileStream("b.txt")}),
         {"a.txt", "b.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlattenedExport::Request request;
        request.document = openPdf(c.pdf);
        request.annotations = {AnyAnnotation(attachment)};
        ToolResult<FlattenedExport::Output> made = FlattenedExport::make(request);
        ASSERT_TRUE(made.ok());
        // Counts the editor's file alone: it is 1 even for the document that brings two files of
        // its own.
        EXPECT_EQ(made.value().embeddedMedia, 1);
        // The path is the same in each round, so a later copy has to replace the earlier one.
        const QString path = env.root() + QStringLiteral("/flat.pdf");
        ASSERT_TRUE(FlattenedExport::write(made.value(), path).ok());
        EXPECT_EQ(carried::run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}).exitCode, 0);
        const carried::Run json = carried::run(QStringLiteral("qpdf"), {QStringLiteral("--json"), path});
        const QJsonObject attached = QJsonDocument::fromJson(json.out).object().value(QStringLiteral("attachments")).toObject();
        QStringList expected = c.documentFiles;
        // QJsonObject gives its keys sorted, and "note.txt" sorts after "a.txt" and "b.txt", so
        // appending it yields the right order. A document file with a later name would need the
        // expected list sorted.
        expected.append(QStringLiteral("note.txt"));
        EXPECT_EQ(attached.keys(), expected);
        for (const QString& key : attached.keys()) {
            const carried::Run shown =
                carried::run(QStringLiteral("qpdf"), {QStringLiteral("--show-attachment=") + key, path});
            // The editor's file must return the bytes put into storage, the document's own files
            // the text that fileStream derived from their name.
            EXPECT_EQ(shown.out, key == QStringLiteral("note.txt") ? QByteArray("annotation attachment bytes")
                                                                   : "bytes of " + key.toLatin1())
                << key.toStdString();
        }
    }
}

// Each page of the PDF at `path` as mutool draws it at 72 dpi (one pixel a point).
QList<QImage> mutoolPages(const QString& path, const QString& folder)
{
    // `folder` must exist and hold no pages of another PDF, as the pages are found by file name
    // afterwards. If mutool fails, the list stays empty and the caller's check of the page count
    // reports it.
    QList<QImage> pages;
    if (carried::run(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"),
                                                QStringLiteral("72"), QStringLiteral("-o"), folder + QStringLiteral("/p%d.png"),
                                                path})
            .exitCode
        != 0)
        return pages;
    // mutool replaces %d by the page number, starting at 1, so the first missing number marks the
    // end. Converting to one format lets pages with and without an alpha channel be compared pixel
    // by pixel.
    for (int i = 1; QFileInfo::exists(folder + QStringLiteral("/p%1.png").arg(i)); ++i)
        pages.append(QImage(folder + QStringLiteral("/p%1.png").arg(i)).convertToFormat(QImage::Format_RGB32));
    return pages;
}

// Pixels whose colour is far from the other image's at the same place,
// those in `ignored` aside.
int differingPixels(const QImage& a, const QImage& b, const QRect& ignored)
{
    // Looks only at the area both images have, so a difference in size does not show in the count
    // and has to be checked by the caller.
    int differing = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            // An empty rectangle contains no point, so passing QRect() leaves nothing out.
            if (ignored.contains(x, y))
                continue;
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // One channel is enough to count a pixel. The limit itself still passes: red 255
            // against 191 differs by 64 and is let go, against 190 it counts. This leaves room for
            // softened edges.
            if (std::abs(qRed(p) - qRed(q)) > 64 || std::abs(qGreen(p) - qGreen(q)) > 64
                || std::abs(qBlue(p) - qBlue(q)) > 64)
                ++differing;
        }
    }
    return differing;
}

// A flattened page shows what a viewer shows of the page: its crop box,
// turned by its rotation, nothing moved and nothing outside the crop box.
TEST(FlattenedExport, PagesAreTheirCropBoxTurnedByTheirRotation)
{
    for (const char* program : {"mutool", "qpdf"}) {
        if (!hasTool(QString::fromLatin1(program))) {
            GTEST_SKIP() << program << " is not installed";
        }
    }
    // Green where the crop box hides the page, red and blue marks inside it
    // near opposite corners.
    const QByteArray cropped = "0 1 0 rg 0 0 400 500 re f 1 1 1 rg 50 100 300 300 re f "
                               "1 0 0 rg 60 110 40 40 re f 0 0 1 rg 300 350 40 40 re f";
    // The four pages combine a crop box with no turn, 90 degrees without a crop box, 270 with one,
    // and 180 with boxes that do not start at 0,0. Pages 1 and 3 share contents 7, whose marks lie
    // 10 points from the lower left and from the upper right corner of the crop box, so a wrong
    // turn, mirroring or shift moves them visibly.
    const QByteArray pdf = rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 500] /CropBox [50 100 350 400] /Contents 7 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Rotate 90 /Contents 8 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 500] /CropBox [50 100 350 400] /Rotate 270 /Contents 7 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [100 100 500 600] /CropBox [150 250 450 600] /Rotate 180 "
        "/Contents 9 0 R >>",
        rawStream(cropped),
        rawStream("1 0 0 rg 10 10 60 40 re f 0 0 1 rg 230 350 60 40 re f"),
        rawStream("1 0 0 rg 160 260 40 40 re f 0 0 1 rg 400 540 40 40 re f"),
    });
    QTemporaryDir dir;
    const QString sourcePath = dir.filePath(QStringLiteral("source.pdf"));
    QFile source(sourcePath);
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write(pdf);
    source.close();
    // The editor's attached file on the cropped page lands where it was on it.
    TempEnvironment env;
    const AttachmentStorageService files;
    QDir().mkpath(files.storageDirectory());
    QFile stored(files.storageDirectory() + QStringLiteral("/plan-1.txt"));
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
    stored.write("plan");
    stored.close();
    FileAttachAnnotation attachment;
    // Given in the coordinates of the uncropped page: the crop box starts at 50,100, so the
    // rectangle lies 260 points in from its left and lower edges.
    static_cast<AnnotationBase&>(attachment) = AnnotationBase::fresh(0, QRectF(310, 360, 20, 20));
    attachment.fileName = QStringLiteral("plan-1.txt");
    attachment.displayName = QStringLiteral("plan.txt");
    attachment.fileSize = 4;
    FlattenedExport::Request request;
    request.document = openPdf(pdf);
    request.annotations = {AnyAnnotation(attachment)};
    ToolResult<FlattenedExport::Output> made = FlattenedExport::make(request);
    ASSERT_TRUE(made.ok());
    const QString flatPath = dir.filePath(QStringLiteral("flat.pdf"));
    ASSERT_TRUE(FlattenedExport::write(made.value(), flatPath).ok());
    EXPECT_EQ(carried::run(QStringLiteral("qpdf"), {QStringLiteral("--check"), flatPath}).exitCode, 0);

    // Two folders, because mutoolPages names its images the same for both files and would
    // otherwise mix them.
    QDir().mkpath(dir.filePath(QStringLiteral("source")));
    QDir().mkpath(dir.filePath(QStringLiteral("flat")));
    const QList<QImage> shown = mutoolPages(sourcePath, dir.filePath(QStringLiteral("source")));
    const QList<QImage> drawn = mutoolPages(flatPath, dir.filePath(QStringLiteral("flat")));
    ASSERT_EQ(shown.size(), 4);
    ASSERT_EQ(drawn.size(), 4);
    // Crop box sizes after turning, one pixel a point: 350 - 50 by 400 - 100 is 300 by 300, 300 by
    // 400 turned by 90 is 400 by 300, and 450 - 150 by 600 - 250 stays 300 by 350 at 180 degrees.
    const QSize expected[] = {{300, 300}, {400, 300}, {300, 300}, {300, 350}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(shown[i].size(), expected[i]);
        // One pixel of leeway for page sizes that are rounded differently when drawn.
        EXPECT_LE(std::abs(drawn[i].width() - shown[i].width()), 1);
        EXPECT_LE(std::abs(drawn[i].height() - shown[i].height()), 1);
        // The attached file's icon on the first page aside.
        const QRect icon = i == 0 ? QRect(258, 18, 24, 24) : QRect();
        // The icon's place in pixels counts from the top: 300 - 260 - 20 = 20, so it covers 20 by
        // 20 at 260,20, and the ignored rectangle adds 2 on each side. The 20 pixels allowed are
        // far fewer than the 1600 of a single mark, so a misplaced mark cannot pass.
        EXPECT_LE(differingPixels(shown[i], drawn[i], icon), 20);
    }
    PdfResult<PdfDocument> reopened = PdfDocument::openFile(flatPath);
    ASSERT_TRUE(reopened.ok());
    const QList<PdfAnnotation> annotations = reopened.value().page(0).annotations();
    ASSERT_EQ(annotations.size(), 1);
    EXPECT_EQ(annotations.front().type(), QStringLiteral("FileAttachment"));
    // The copy's page starts at 0,0, so the crop box's origin is taken off: 310 - 50 and 360 - 100
    // both give 260. The size stays the same.
    EXPECT_EQ(annotations.front().bounds(), QRectF(260, 260, 20, 20));
}

// What the pages share (a font, an image) arrives in the flattened copy
// once, not once per page.
TEST(FlattenedExport, WhatPagesShareArrivesOnce)
{
    if (!hasTool(QStringLiteral("qpdf"))) {
        GTEST_SKIP() << "qpdf is not installed";
    }
    // The three pages refer to the same resources, object 6, and the same contents, object 9.
    // Through them they share one font and one image of 2 by 2 pixels, whose 3 bytes a pixel make
    // the 12 bytes of data.
    const QByteArray pdf = rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources 6 0 R /Contents 9 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources 6 0 R /Contents 9 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources 6 0 R /Contents 9 0 R >>",
        "<< /Font << /F1 7 0 R >> /XObject << /Im1 8 0 R >> >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        rawStream(QByteArray(12, '\x80'), "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                                        "/BitsPerComponent 8"),
        rawStream("q 100 0 0 100 50 50 cm /Im1 Do Q BT /F1 12 Tf 50 300 Td (Shared) Tj ET"),
    });
    FlattenedExport::Request request;
    request.document = openPdf(pdf);
    ToolResult<FlattenedExport::Output> made = FlattenedExport::make(request);
    ASSERT_TRUE(made.ok());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flat.pdf"));
    ASSERT_TRUE(FlattenedExport::write(made.value(), path).ok());
    const carried::Run json = carried::run(QStringLiteral("qpdf"), {QStringLiteral("--json"), path});
    ASSERT_EQ(json.exitCode, 0);
    // Counts text in qpdf's JSON, where each object is listed once with its dictionary. A copy
    // made per page would give 3 here. The pattern depends on how qpdf puts spaces after the
    // colon.
    EXPECT_EQ(json.out.count("\"/Type\": \"/Font\""), 1);
    EXPECT_EQ(json.out.count("\"/Subtype\": \"/Image\""), 1);
    PdfResult<PdfDocument> flat = PdfDocument::openFile(path);
    ASSERT_TRUE(flat.ok());
    ASSERT_EQ(flat.value().pageCount(), 3);
    // Looks at the last page, to show that sharing the font has not cost a later page its text.
    EXPECT_TRUE(flat.value().page(2).string().contains(QStringLiteral("Shared")));
}

} // namespace
} // namespace davu::test
