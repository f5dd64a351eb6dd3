// The flattened copy keeps what the document carries besides its drawing:
// outline, links, page labels, information, XMP and attached files, whether
// the document is protected or not, through the editor's export and the
// library's.
#include "DoctoolsTestSupport.h"

#include "doctools/FlattenedExport.h"
#include "doctools/SecurityEngines.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"

#include "support/CarriedPartsPdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace davu::test {
namespace {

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
        if (c.isProtected) {
            ASSERT_TRUE(document.unlock(password));
        }
        const QString given = c.isProtected ? password : QString();
        QTemporaryDir dir;
        QString path;
        if (c.throughLibrary) {
            ToolResult<QString> exported = exportFlattenedCopy(document, QStringLiteral("Rich"), given);
            ASSERT_TRUE(exported.ok());
            path = exported.value();
        } else {
            FlattenedExport::Request request;
            request.document = document;
            request.protection = passwordWriteOptions(given);
            ToolResult<FlattenedExport::Output> made = FlattenedExport::make(request);
            ASSERT_TRUE(made.ok());
            path = dir.filePath(QStringLiteral("flat.pdf"));
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(made.value().bytes);
        }
        expectCarriedParts(path, given);
        // Flattened still: the drawing is there, and no annotation but the
        // links and the attached file is left to edit.
        PdfResult<PdfDocument> flat = PdfDocument::openFile(path);
        ASSERT_TRUE(flat.ok());
        if (c.isProtected) {
            ASSERT_TRUE(flat.value().unlock(password));
        }
        QStringList kinds;
        for (const PdfAnnotation& a : flat.value().page(0).annotations())
            kinds << a.type();
        EXPECT_EQ(kinds, (QStringList{"Link", "Link", "FileAttachment"}));
        EXPECT_TRUE(flat.value().page(1).string().contains(QStringLiteral("Page two")));
        if (c.throughLibrary)
            QDir(QFileInfo(path).path()).removeRecursively();
    }
}

} // namespace
} // namespace davu::test
