// Streams a protected file keeps in clear are read as the file stores them
// and written back in clear by every kind of write: the metadata of a file
// protected with /EncryptMetadata false, and a stream under the /Identity
// crypt filter. qpdf judges what is written.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

#include "PdfTestTools.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"
#include "support/CarriedContentPdf.h"
#include "support/ClearMetadataFixtures.h"
#include "support/PdfFixtureBuilder.h"
#include "support/XmpProperties.h"

using namespace davu;
using namespace davu::test;

namespace {

QString fixturePath(const char* file)
{
    // Adjacent literals are joined at compile time, so DAVU_SOURCE_DIR has to expand to a string
    // literal itself.
    return QStringLiteral(DAVU_SOURCE_DIR "/tests/support/protected/") + QLatin1String(file);
}

// A failed open or unlock is recorded but does not stop the caller, which gets a null or still
// locked document. EXPECT is used because a fatal ASSERT cannot stand in a function that returns a
// value.
PdfDocument openUnlocked(const QString& path, const QString& password)
{
    PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    EXPECT_TRUE(opened.ok());
    if (!opened.ok())
        return {};
    PdfDocument document = opened.value();
    EXPECT_TRUE(document.unlock(password));
    return document;
}

// The packet as our own reader decodes it, to be held against what qpdf reads. A missing entry, a
// non-stream or a failed decode all give an empty array, so a failure shows up as a mismatch with
// the packet.
QByteArray xmpAsWeRead(const PdfDocument& document)
{
    const PdfObject metadata = PdfObject::catalog(document).get(u"Metadata");
    if (!metadata.isStream())
        return {};
    const PdfResult<PdfStreamData> data = metadata.streamData();
    return data.ok() ? data.value().data : QByteArray();
}

// Drops what a successful write reports and keeps the error, so that writes and changes such as
// addSquare end in the same type and can share one return expression.
PdfStatus written(const PdfResult<PdfWritten>& result)
{
    return result.ok() ? PdfStatus() : PdfStatus::failure(result.error());
}

// A change that leaves the metadata alone: after it the packet must still be the stored one, byte
// for byte.
PdfStatus addSquare(PdfDocument& document)
{
    PdfAnnotation mark = PdfAnnotation::create(QStringLiteral("Square"), QRectF(300, 300, 40, 40));
    return document.page(0).addAnnotation(mark);
}

// One way a document reaches a file; what it changes first, and the
// password its output opens with.
struct WriteKind {
    const char* name;
    // Gives the first failure, from the change or from the write; when the change fails nothing is
    // written.
    std::function<PdfStatus(PdfDocument&, const QString& to)> write;
    // Empty means the output opens without a password: the tests then skip unlocking and pass no
    // password option to pdftotext.
    QString password = QStringLiteral("user");
    QString title; // the XMP's title after the write; empty: the packet stays as it was
};

// Both tests run through this whole table. Fields left out take the defaults above, so an entry
// that sets a title has to repeat "user" first, and the unprotected one has to give an empty
// password explicitly.
const WriteKind writeKinds[] = {
    {"written whole", [](PdfDocument& d, const QString& to) { return written(d.writeToFile(to)); }},
    {"a change written whole",
     [](PdfDocument& d, const QString& to) {
         const PdfStatus changed = addSquare(d);
         return changed.ok() ? written(d.writeToFile(to)) : changed;
     }},
    {"a change appended",
     [](PdfDocument& d, const QString& to) {
         PdfWriteOptions options;
         options.incremental = true;
         const PdfStatus changed = addSquare(d);
         return changed.ok() ? written(d.writeToFile(to, options)) : changed;
     }},
    {"new document information appended",
     [](PdfDocument& d, const QString& to) {
         PdfWriteOptions options;
         options.incremental = true;
         // Only the title attribute is set here, yet the entry's last field makes the test look
         // for the new title in the XMP packet too.
         const PdfStatus changed = d.setAttributes({{QStringLiteral("Title"), QStringLiteral("New Title")}});
         return changed.ok() ? written(d.writeToFile(to, options)) : changed;
     },
     QStringLiteral("user"), QStringLiteral("New Title")},
    {"new document information written whole",
     [](PdfDocument& d, const QString& to) {
         const PdfStatus changed = d.setAttributes({{QStringLiteral("Title"), QStringLiteral("New Title")}});
         return changed.ok() ? written(d.writeToFile(to)) : changed;
     },
     QStringLiteral("user"), QStringLiteral("New Title")},
    {"object numbers kept (from a snapshot)",
     [](PdfDocument& d, const QString& to) {
         PdfWriteOptions options;
         options.keepObjectNumbers = true;
         return written(d.writeToFile(to, options));
     }},
    {"in object streams",
     [](PdfDocument& d, const QString& to) {
         PdfWriteOptions options;
         options.layout = PdfLayout::Compact;
         return written(d.writeToFile(to, options));
     }},
    {"without protection",
     [](PdfDocument& d, const QString& to) {
         PdfWriteOptions options;
         options.encryption = PdfEncryption::None;
         return written(d.writeToFile(to, options));
     },
     QString()},
    {"under a new password",
     [](PdfDocument& d, const QString& to) {
         PdfWriteOptions options;
         options.encryption = PdfEncryption::Aes256;
         options.userPassword = QStringLiteral("new");
         options.ownerPassword = QStringLiteral("new");
         return written(d.writeToFile(to, options));
     },
     QStringLiteral("new")},
};

// `input` copied to `out` and opened from there, as a save replaces the
// user's file.
PdfDocument openCopy(const QString& input, const QString& out)
{
    // QFile::copy does not overwrite, and each round reuses the same output name. In the first
    // round there is nothing to remove, so the result is not checked.
    QFile::remove(out);
    EXPECT_TRUE(QFile::copy(input, out));
    // QFile::copy carries the permissions over as well, so a read-only fixture would give a copy
    // that cannot be written to.
    QFile(out).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return openUnlocked(out, QStringLiteral("user"));
}

} // namespace

TEST(PdfClearStreams, MetadataInClearIsReadAsStoredAndWrittenBackInClearByEveryWrite)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    QTemporaryDir dir;
    for (const ClearMetadataFixture& fixture : clearMetadataFixtures) {
        const QString input = fixturePath(fixture.file);
        const std::optional<QByteArray> stored = xmpAsQpdfReads(input, clearMetadataPassword);
        ASSERT_TRUE(stored) << fixture.name;
        // Pins the baseline: were it empty, a failed read by xmpAsWeRead, which is empty too,
        // would compare equal to it.
        ASSERT_EQ(stored->size(), 1162) << fixture.name;
        ASSERT_EQ(xmpProperties(*stored).value(QStringLiteral("dc:title")), QStringList{QStringLiteral("Rich Title")});
        // Checked on the untouched fixture first, so that a reading error is told apart from a
        // writing error in the rounds below.
        EXPECT_EQ(xmpAsWeRead(openUnlocked(input, clearMetadataPassword)), *stored) << fixture.name;

        for (const WriteKind& kind : writeKinds) {
            SCOPED_TRACE(std::string(kind.name) + ", " + fixture.name);
            const QString out = dir.filePath(QStringLiteral("out.pdf"));
            PdfDocument document = openCopy(input, out);
            // The target is the very file the document was opened from, so every kind is also
            // tried as a save in place.
            const PdfStatus wrote = kind.write(document, out);
            ASSERT_TRUE(wrote.ok()) << wrote.error().message.toStdString();

            EXPECT_EQ(qpdfCheckProblems(out, kind.password), "");
            const std::optional<QByteArray> xmp = xmpAsQpdfReads(out, kind.password);
            ASSERT_TRUE(xmp);
            // Without a new title the packet must match to the byte. With one its bytes must
            // differ, so only the title property is compared.
            if (kind.title.isEmpty())
                EXPECT_EQ(*xmp, *stored);
            else
                EXPECT_EQ(xmpProperties(*xmp).value(QStringLiteral("dc:title")), QStringList{kind.title})
                    << xmp->left(200).toStdString();
            PdfResult<PdfDocument> reopened = PdfDocument::openFile(out);
            ASSERT_TRUE(reopened.ok());
            if (!kind.password.isEmpty())
                ASSERT_TRUE(reopened.value().unlock(kind.password));
            // Compared with qpdf's reading of the output and not with the stored packet, since
            // some kinds change the title.
            EXPECT_EQ(xmpAsWeRead(reopened.value()), *xmp);
        }
    }
}

// A page drawn by two streams: one under the /Identity crypt filter, kept
// in clear, and one encrypted as usual (an update of a file qpdf protected
// with AES-128, user password "user").
TEST(PdfClearStreams, StreamsUnderTheIdentityCryptFilterStayInClearThroughEveryWrite)
{
    DAVU_REQUIRE_TOOLS("qpdf", "pdftotext");
    QTemporaryDir dir;
    const QString input = fixturePath("identity-crypt-filter-aes128.pdf");
    // The "-" sends the text to standard output. The channels are kept apart so that complaints
    // cannot mix with the text and can be checked on their own.
    const auto pageText = [](const QString& path, const QString& password) {
        QStringList args;
        if (!password.isEmpty())
            args << QStringLiteral("-upw") << password;
        return runTool(QStringLiteral("pdftotext"), args << path << QStringLiteral("-"), {ToolChannels::Separate});
    };
    // Each stream draws one of the two phrases, so a stream wrongly decrypted or left encrypted
    // would lose its half. simplified() evens out line breaks and the page's trailing form feed.
    ASSERT_EQ(pageText(input, QStringLiteral("user")).out.simplified(), "Kept in clear Encrypted as usual");
    for (const WriteKind& kind : writeKinds) {
        SCOPED_TRACE(kind.name);
        const QString out = dir.filePath(QStringLiteral("out.pdf"));
        PdfDocument document = openCopy(input, out);
        const PdfStatus wrote = kind.write(document, out);
        ASSERT_TRUE(wrote.ok()) << wrote.error().message.toStdString();
        EXPECT_EQ(qpdfCheckProblems(out, kind.password), "");
        const ToolRun text = pageText(out, kind.password);
        // The same text is expected of every kind: the square and the new title add nothing to the
        // page's text.
        EXPECT_EQ(text.out.simplified(), "Kept in clear Encrypted as usual");
        // A reader may still recover the text from a faulty file, so its error output has to be
        // empty as well.
        EXPECT_EQ(text.err, "") << "a reader complains";
    }
}
