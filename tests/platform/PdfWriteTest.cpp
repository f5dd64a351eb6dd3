/*
 * Checks that documents survive being written and read back: built in memory or on disk, changed,
 * saved whole or as an appended update, then opened again with the same library and sometimes with
 * qpdf as a second opinion. Small hand-made files supply what a normal builder would not produce,
 * such as odd generations, broken objects and references that lead nowhere. Many tests also go
 * back to the document that was written, because a save must leave it usable for further edits and
 * saves. The tests share no state except the process-wide file size limit, which one of them
 * lowers and restores.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

#include "PdfTestTools.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/core/Hash.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"
#include "support/RawObjectsPdf.h"
#include "support/PdfFixtureBuilder.h"

using namespace davu;
using namespace davu::test;

namespace {

// A source whose objects carry non-zero generations and an unused object,
// as files edited by other programs do.
QByteArray fileWithGenerations()
{
    // The text is built front to back, and each object's offset is the length of the body just
    // before its header is added. Text put in later, ahead of an object already recorded, would
    // make the table point to the wrong places.
    QByteArray body = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    auto obj = [&](const QByteArray& header, const QByteArray& text) {
        offsets.append(body.size());
        body += header + " obj\n" + text + "\nendobj\n";
    };
    // A reference has to give the generation of the object's own header: the page tree is "2 3
    // obj", so it is named "2 3 R" here and in the page's /Parent.
    obj("1 0", "<< /Type /Catalog /Pages 2 3 R >>");
    obj("2 3", "<< /Type /Pages /Kids [3 5 R] /Count 1 >>");
    obj("3 5", "<< /Type /Page /Parent 2 3 R /MediaBox [0 0 200 200] >>");
    // The table lists this object as in use, but no path from /Root reaches it. Its text is what a
    // test searches for to see that it was dropped.
    obj("4 0", "<< /Unused (orphan-in-source) >>");
    const qsizetype xref = body.size();
    // Five entries follow: number 0, the head of the free list, and the four objects. Each entry
    // must be exactly 20 bytes, here 10 digits, a space, 5 digits and the four characters of " n
    // \n".
    body += "xref\n0 5\n0000000000 65535 f \n";
    // Same order and same generations as the obj() calls above; changing one means changing the
    // other.
    const char* gens[] = {"00000", "00003", "00005", "00000"};
    for (int i = 0; i < 4; ++i)
        body += QByteArray::number(offsets[i]).rightJustified(10, '0') + " " + gens[i] + " n \n";
    // The offset was taken before the table was added, so it points at the "xref" keyword itself.
    body += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return body;
}

// A file that cannot be opened gives empty bytes, the same as an empty file, so callers compare
// with content they know is not empty.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// What our raw reader and other tools rely on: classic cross-reference
// tables, generation 0, no object streams, unreachable objects dropped.
TEST(PdfWrite, WritesClassicRenumberedFiles)
{
    PdfDocument doc = openPdf(fileWithGenerations());
    ASSERT_EQ(doc.pageCount(), 1);
    PdfAnnotation a = PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 50, 50));
    ASSERT_TRUE(doc.page(0).addAnnotation(a).ok());
    PdfResult<QByteArray> written = doc.writeToData();
    ASSERT_TRUE(written.ok());
    const QByteArray& bytes = written.value();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_TRUE(bytes.contains("\nxref\n"));
    EXPECT_TRUE(bytes.contains("trailer"));
    // These are the type names of cross-reference streams and object streams, the compact layout
    // that a classic file does without.
    EXPECT_FALSE(bytes.contains("/XRef"));
    EXPECT_FALSE(bytes.contains("/ObjStm"));
    EXPECT_FALSE(bytes.contains("orphan-in-source"));
    const QList<int> gens = objectGenerations(bytes);
    // Without this, a search that finds no object headers would let the loop below pass with
    // nothing checked.
    EXPECT_FALSE(gens.isEmpty());
    for (int g : gens)
        EXPECT_EQ(g, 0);
    // The live document keeps working after a write.
    EXPECT_EQ(doc.page(0).annotations().size(), 1);
    // The handle made before the write still equals the one the page lists after it.
    EXPECT_EQ(doc.page(0).annotations()[0], a);

    // An extra check where qpdf is installed; the assertions above stand without it.
    if (haveTool(QStringLiteral("qpdf"))) {
        QTemporaryDir dir;
        const QString path = dir.filePath("classic.pdf");
        ASSERT_TRUE(writeFile(path, bytes));
        ToolRun check = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    }
}

TEST(PdfWrite, PasswordsUseAes256AndUnlockBehaves)
{
    PdfDocument plain = openPdf(PdfFixtureBuilder().addPages(2).build());
    PdfWriteOptions options;
    options.encryption = PdfEncryption::Aes256;
    // The first letter lies outside ASCII, so the test also covers how a password is turned into
    // bytes, and qpdf has to arrive at the same ones.
    options.userPassword = QStringLiteral("öffnen");
    options.ownerPassword = QStringLiteral("owner-pw");
    PdfResult<QByteArray> encrypted = plain.writeToData(options);
    ASSERT_TRUE(encrypted.ok()) << encrypted.error().message.toStdString();

    if (haveTool(QStringLiteral("qpdf"))) {
        QTemporaryDir dir;
        const QString path = dir.filePath("locked.pdf");
        ASSERT_TRUE(writeFile(path, encrypted.value()));
        ToolRun without = runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), path});
        EXPECT_TRUE(without.out.contains("Incorrect password")) << without.out.toStdString();
        ToolRun with = runTool(QStringLiteral("qpdf"), {QStringLiteral("--password=öffnen"), QStringLiteral("--show-encryption"), path});
        EXPECT_EQ(with.exitCode, 0) << with.out.toStdString();
        EXPECT_TRUE(with.out.contains("R = 6")) << with.out.toStdString(); // AES-256
        EXPECT_TRUE(with.out.contains("AESv3")) << with.out.toStdString();
    }

    PdfDocument doc = openPdf(encrypted.value());
    EXPECT_TRUE(doc.isEncrypted());
    EXPECT_TRUE(doc.isLocked());
    // Until it is unlocked the document shows no pages, hands out a null page and refuses to be
    // written, even though it was opened without an error.
    EXPECT_EQ(doc.pageCount(), 0);
    EXPECT_TRUE(doc.page(0).isNull());
    EXPECT_FALSE(doc.writeToData().ok());
    EXPECT_FALSE(doc.unlock(QStringLiteral("wrong")));
    EXPECT_FALSE(doc.unlock(QStringLiteral("offnen"))); // exactly as typed
    EXPECT_TRUE(doc.unlock(QStringLiteral("öffnen")));
    EXPECT_FALSE(doc.isLocked());
    EXPECT_TRUE(doc.isEncrypted());
    EXPECT_EQ(doc.pageCount(), 2);
    // Wrong attempts after unlocking do not break the open document.
    EXPECT_FALSE(doc.unlock(QStringLiteral("wrong")));
    // The owner password is accepted although the user password has already opened the document.
    EXPECT_TRUE(doc.unlock(QStringLiteral("owner-pw")));
    // Rendering has to decrypt page content, which shows that the failed attempt above left the
    // working key in place.
    EXPECT_TRUE(doc.page(1).render(QRectF(), 0.5).ok());

    // The owner password alone opens it too.
    PdfDocument byOwner = openPdf(encrypted.value());
    EXPECT_TRUE(byOwner.unlock(QStringLiteral("owner-pw")));
    EXPECT_EQ(byOwner.pageCount(), 2);

    // A plain write keeps the encryption.
    PdfResult<QByteArray> kept = doc.writeToData();
    ASSERT_TRUE(kept.ok()) << kept.error().message.toStdString();
    // No password was passed to that write, so the new file has to be locked by the one the
    // document came with.
    PdfDocument keptDoc = openPdf(kept.value());
    EXPECT_TRUE(keptDoc.isLocked());
    EXPECT_TRUE(keptDoc.unlock(QStringLiteral("öffnen")));
    EXPECT_EQ(keptDoc.pageCount(), 2);

    // An owner-only file opens unlocked but still reports encryption.
    PdfWriteOptions ownerOnly;
    // With no user password set there is nothing to ask for on opening, so isLocked() and
    // isEncrypted() give different answers here.
    ownerOnly.encryption = PdfEncryption::Aes256;
    ownerOnly.ownerPassword = QStringLiteral("owner");
    PdfDocument restricted = openPdf(plain.writeToData(ownerOnly).valueOr({}));
    EXPECT_FALSE(restricted.isLocked());
    EXPECT_TRUE(restricted.isEncrypted());
    EXPECT_EQ(restricted.pageCount(), 2);

    // Longer passwords than the format keeps are refused, never cut short.
    PdfWriteOptions tooLong = options;
    // AES-256 passwords hold at most 127 bytes, so 128 ASCII characters are one too many. The rest
    // is copied from options that worked above, which leaves the length as the one reason to
    // refuse.
    tooLong.userPassword = QString(128, QLatin1Char('x'));
    PdfResult<QByteArray> refused = plain.writeToData(tooLong);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, PdfErrorCode::PasswordTooLong);
}

TEST(PdfWrite, IncrementalWriteAppendsToTheOriginalBytes)
{
    const QByteArray original = PdfFixtureBuilder().addPages(1).build();
    PdfDocument doc = openPdf(original);
    PdfAnnotation a = PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 50, 50));
    // The key is set with a leading slash and read back without one further down; both spellings
    // reach the same entry.
    a.setValue(QStringLiteral("/VexaTag"), QStringLiteral("appended"));
    ASSERT_TRUE(doc.page(0).addAnnotation(a).ok());
    PdfWriteOptions options;
    options.incremental = true;
    PdfResult<QByteArray> bytes = doc.writeToData(options);
    ASSERT_TRUE(bytes.ok()) << bytes.error().message.toStdString();
    // An appended update leaves the old bytes untouched, so the source must be an exact prefix and
    // the new objects come after it.
    EXPECT_TRUE(bytes.value().startsWith(original));
    EXPECT_GT(bytes.value().size(), original.size());
    PdfDocument again = openPdf(bytes.value());
    ASSERT_EQ(again.page(0).annotations().size(), 1);
    EXPECT_EQ(again.page(0).annotations()[0].value(QStringLiteral("VexaTag")), QStringLiteral("appended"));

    // A second update still carries the first one's changes.
    PdfAnnotation b = PdfAnnotation::create(QStringLiteral("Circle"), QRectF(80, 80, 20, 20));
    ASSERT_TRUE(doc.page(0).addAnnotation(b).ok());
    PdfResult<QByteArray> second = doc.writeToData(options);
    ASSERT_TRUE(second.ok());
    EXPECT_TRUE(second.value().startsWith(original));
    // It follows the original's own cross-reference section, not the one
    // the first update wrote into another file.
    static const QRegularExpression startxref(QStringLiteral("startxref\\s+(\\d+)"));
    // /Prev holds the offset of the section an update builds on. If the original ends with
    // "startxref 1234", the second update must say "/Prev 1234"; an offset past the original's end
    // would point into bytes that belong to the first update's output.
    const QString first = startxref.match(QString::fromLatin1(original)).captured(1);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(second.value().contains("/Prev " + first.toLatin1())) << second.value().mid(original.size()).constData();
    PdfDocument twice = openPdf(second.value());
    // Both annotations are there although the second update was also built on the original bytes:
    // it has to repeat the first change, not just add the newest.
    ASSERT_EQ(twice.page(0).annotations().size(), 2);
    EXPECT_EQ(twice.page(0).annotations()[0].value(QStringLiteral("VexaTag")), QStringLiteral("appended"));

    EXPECT_FALSE(PdfDocument::create().writeToData(options).ok()); // nothing to append to
}

TEST(PdfWrite, WriteToFileReplacesOnlyOnSuccess)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.pdf");
    PdfDocument doc = openPdf(PdfFixtureBuilder().addPages(2).build());
    ASSERT_TRUE(doc.writeToFile(path).ok());
    PdfResult<PdfDocument> back = PdfDocument::openFile(path);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value().pageCount(), 2);
    // The folder does not exist, and the write has to report that as an error.
    EXPECT_FALSE(doc.writeToFile(dir.filePath("missing/folder/out.pdf")).ok());

    // A full disk shows as a short write: the file written before stays.
    const QByteArray before = readFile(path);
    // The limit holds for the whole process, so the old values are kept to be put back.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    // Half the size of the earlier output, so that writing the same document must run into it. The
    // hard limit stays as it was, because an ordinary process may raise its soft limit again only
    // up to that.
    limited.rlim_cur = rlim_t(before.size() / 2);
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write call fails with an error that the code under test can handle.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is stored and judged only after the limit and the signal handler are restored. An
    // assertion that returned in between would leave later tests running under the small limit.
    const bool written = doc.writeToFile(path).ok();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);
    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(path), before);
}

// A document read lazily from its file is written from that file plus its
// changes; what lands beside the target is only the target, with the mode
// and the symbolic link the old file had.
TEST(PdfWrite, WriteToFileFromAnOpenFileKeepsModeAndLinkAndLeavesNothingBeside)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("source.pdf");
    FixturePage first, second;
    first.lines = {QStringLiteral("kept page")};
    second.lines = {QStringLiteral("removed page")};
    ASSERT_TRUE(PdfFixtureBuilder().addPage(first).addPage(second).writeTo(source));
    PdfResult<PdfDocument> opened = PdfDocument::openFile(source);
    ASSERT_TRUE(opened.ok());
    PdfDocument doc = opened.value();
    // Pages count from 0, so this removes the second one, and "kept page" is the text to look for
    // afterwards.
    ASSERT_TRUE(doc.removePage(1).ok());
    PdfAnnotation a = PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 50, 50));
    ASSERT_TRUE(doc.page(0).addAnnotation(a).ok());

    // The target gets a folder of its own, apart from the source and the link, so that a listing
    // of that folder shows exactly what a save leaves there.
    QDir("/").mkpath(dir.filePath("real"));
    const QString target = dir.filePath("real/target.pdf");
    ASSERT_TRUE(writeFile(target, "old"));
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // Read back instead of reusing the flags set above, since Qt also reports the current user's
    // rights and the two values would differ.
    const QFile::Permissions mode = QFile::permissions(target);
    const QString link = dir.filePath("link.pdf");
    ASSERT_TRUE(QFile::link(target, link));

    // The save goes through the link. Replacing the link itself with a new file would leave "old"
    // in the target and fail the checks below.
    ASSERT_TRUE(doc.writeToFile(link).ok());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFile::permissions(target), mode);
    // Hidden entries are listed too, so a leftover temporary file with a leading dot would also
    // show up.
    EXPECT_EQ(QDir(dir.filePath("real")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("target.pdf")});
    PdfResult<PdfDocument> back = PdfDocument::openFile(target);
    ASSERT_TRUE(back.ok());
    ASSERT_EQ(back.value().pageCount(), 1);
    EXPECT_TRUE(back.value().page(0).string().contains(QStringLiteral("kept page")));
    EXPECT_EQ(back.value().page(0).annotations().size(), 1);
    const QByteArray bytes = readFile(target);
    for (int g : objectGenerations(bytes))
        EXPECT_EQ(g, 0);
    // The live document still reads from its own file, and a second save
    // with nothing changed since writes the same document again.
    EXPECT_EQ(doc.page(0).annotations().size(), 1);
    // This time the target is named directly, and it already holds the output of the first save.
    ASSERT_TRUE(doc.writeToFile(target).ok());
    PdfResult<PdfDocument> again = PdfDocument::openFile(target);
    ASSERT_TRUE(again.ok());
    ASSERT_EQ(again.value().pageCount(), 1);
    EXPECT_EQ(again.value().page(0).annotations().size(), 1);
}

// Permissions come from the file's encryption dictionary, here set by qpdf
// the way another program would restrict a document.
TEST(PdfWrite, PermissionsOfRestrictedFiles)
{
    PdfDocument plain = openPdf(PdfFixtureBuilder().addPages(1).build());
    // A file without encryption has nothing that could restrict it.
    EXPECT_TRUE(plain.allowsPrinting());
    EXPECT_TRUE(plain.allowsCopying());
    DAVU_REQUIRE_TOOLS("qpdf");
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.pdf"));
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    ASSERT_TRUE(PdfFixtureBuilder().addPages(1).writeTo(in));
    // After --encrypt come the user password, the owner password and the key length in bits; "--"
    // ends the encryption options, and the input and output files follow.
    ToolRun run = runTool(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QString(), QStringLiteral("owner"),
                                                   QStringLiteral("256"), QStringLiteral("--print=none"),
                                                   QStringLiteral("--"), in, out});
    ASSERT_EQ(run.exitCode, 0) << run.out.constData();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    PdfDocument restricted = openPdf(f.readAll());
    EXPECT_TRUE(restricted.isEncrypted());
    EXPECT_FALSE(restricted.isLocked());
    // Printing alone was denied, so copying has to stay allowed: the two permissions are read
    // separately.
    EXPECT_FALSE(restricted.allowsPrinting());
    EXPECT_TRUE(restricted.allowsCopying());
}

namespace {

// Gives the objects of a one-page file in number order, so list index 3 is object 4, the page's
// contents. The caller supplies object 6, which the annotation uses as its /C entry, and that is
// where damage goes in. The stream length of 23 counts the drawing operators without the line
// break before "endstream"; it must change along with them.
QList<QByteArray> squarePage(const QByteArray& colour)
{
    return {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Annots [5 0 R] >>",
            "<< /Length 23 >>\nstream\n0 0 1 rg 0 0 50 50 re f\nendstream",
            "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /C 6 0 R >>", colour};
}

} // namespace

// Damaged files that open can be saved after a change, also when an append
// was asked for: MuPDF refuses appends to files it repaired, and refuses to
// write objects nobody can parse.
TEST(PdfWrite, DamagedFilesThatOpenCanBeSaved)
{
    QByteArray wrongStartxref = PdfFixtureBuilder().addPages(2).build();
    // "startxref\n" is 10 characters long, so the replacement starts at the first digit of the
    // offset. Three digits are overwritten, and the table is then no longer where the file says it
    // is.
    wrongStartxref.replace(wrongStartxref.lastIndexOf("startxref\n") + 10, 3, "999");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"repaired cross-reference", wrongStartxref},
        {"unparsable object", test::rawObjectsPdf(squarePage("<< /A [ (never closed"))},
        {"stream length that loops", [] {
             // Object 6 consists of a reference to itself, and the contents stream takes its
             // /Length from it. Following the reference never arrives at a number.
             QList<QByteArray> parts = squarePage("6 0 R");
             parts[3] = "<< /Length 6 0 R >>\nstream\n0 0 1 rg 0 0 50 50 re f\nendstream";
             return test::rawObjectsPdf(parts);
         }()},
    };
    for (const auto& c : cases) {
        for (bool incremental : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (incremental ? ", appended" : ", whole"));
            PdfDocument doc = openPdf(c.bytes);
            ASSERT_FALSE(doc.isNull());
            // Taken from the opened file because the cases differ: the first has two pages, the
            // others one.
            const int pages = doc.pageCount();
            ASSERT_GE(pages, 1);
            // A real change to save, and one that is easy to find again in the result.
            ASSERT_TRUE(doc.page(0).setRotation(90).ok());
            PdfWriteOptions options;
            options.incremental = incremental;
            PdfResult<QByteArray> saved = doc.writeToData(options);
            // Success is required for both settings. When an append was asked for, the test does
            // not demand that the old bytes come first, since a repaired file may have to be
            // written whole.
            ASSERT_TRUE(saved.ok()) << saved.error().message.toStdString();
            PdfDocument again = openPdf(saved.value());
            EXPECT_EQ(again.pageCount(), pages);
            EXPECT_EQ(again.page(0).rotation(), 90);
            // Rendering reaches the page's contents, which the page count and the rotation do not
            // touch.
            EXPECT_TRUE(again.page(0).render(QRectF(), 0.5).ok());
        }
    }
}

// A document read from a file or from bytes is written whole straight from
// itself. The open document stays as it was: its handles keep working, what
// the write read is read again when needed (from object streams too), and a
// later write, whole or appended, carries what changed since.
TEST(PdfWrite, AWholeWriteLeavesTheOpenDocumentWorking)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    QTemporaryDir dir;
    FixturePage first, second;
    first.lines = {QStringLiteral("first page")};
    second.lines = {QStringLiteral("second page")};
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    ASSERT_TRUE(PdfFixtureBuilder().addPage(first).addPage(second).writeTo(plain));
    const QString packed = dir.filePath(QStringLiteral("packed.pdf"));
    // Packs objects into compressed object streams, so the second source keeps them in a different
    // form from the first.
    const ToolRun made = runTool(QStringLiteral("qpdf"), {QStringLiteral("--object-streams=generate"), plain, packed});
    ASSERT_EQ(made.exitCode, 0) << made.out.constData();
    // Collects the tags in page order. Comparing the whole list checks the number of annotations
    // as well as their values, so a duplicate left by a write would show.
    const auto tagsOn = [](const PdfDocument& doc, int page) {
        QStringList tags;
        for (const PdfAnnotation& a : doc.page(page).annotations())
            tags << a.value(QStringLiteral("/VexaTag")).toString();
        return tags;
    };
    for (const QString& path : {plain, packed}) {
        for (bool fromFile : {true, false}) {
            SCOPED_TRACE(QFileInfo(path).fileName().toStdString() + (fromFile ? " (file)" : " (bytes)"));
            // Kept for the append at the end, which has to start with exactly these bytes.
            const QByteArray original = readFile(path);
            PdfResult<PdfDocument> opened = fromFile ? PdfDocument::openFile(path) : PdfDocument::openData(original);
            ASSERT_TRUE(opened.ok());
            PdfDocument doc = opened.value();
            PdfAnnotation a = PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 50, 50));
            a.setValue(QStringLiteral("/VexaTag"), QStringLiteral("one"));
            ASSERT_TRUE(doc.page(0).addAnnotation(a).ok());

            // A failed write becomes empty bytes here, which cannot give the two pages asserted
            // next.
            PdfDocument once = openPdf(doc.writeToData().valueOr({}));
            ASSERT_EQ(once.pageCount(), 2);
            EXPECT_EQ(tagsOn(once, 0), QStringList{QStringLiteral("one")});
            EXPECT_TRUE(once.page(1).string().contains(QStringLiteral("second page")));

            // Changed through the handles made before the write.
            ASSERT_TRUE(a.setValue(QStringLiteral("/VexaTag"), QStringLiteral("two")).ok());
            // Placed on the other page, so the next write has to carry an edited annotation and a
            // new one from different pages.
            PdfAnnotation b = PdfAnnotation::create(QStringLiteral("Circle"), QRectF(80, 80, 20, 20));
            b.setValue(QStringLiteral("/VexaTag"), QStringLiteral("three"));
            ASSERT_TRUE(doc.page(1).addAnnotation(b).ok());
            // Page text is read from the live document after it was written, so its content must
            // still be within reach.
            EXPECT_TRUE(doc.page(0).string().contains(QStringLiteral("first page")));

            PdfDocument twice = openPdf(doc.writeToData().valueOr({}));
            EXPECT_EQ(tagsOn(twice, 0), QStringList{QStringLiteral("two")});
            EXPECT_EQ(tagsOn(twice, 1), QStringList{QStringLiteral("three")});
            EXPECT_TRUE(twice.page(0).string().contains(QStringLiteral("first page")));

            // Two whole writes have already carried these changes. The update must hold them all
            // the same, because it extends the original bytes, which know nothing of those writes:
            // a whole write may not mark changes as done.
            PdfWriteOptions appended;
            appended.incremental = true;
            PdfResult<QByteArray> update = doc.writeToData(appended);
            ASSERT_TRUE(update.ok()) << update.error().message.toStdString();
            EXPECT_TRUE(update.value().startsWith(original));
            PdfDocument thrice = openPdf(update.value());
            EXPECT_EQ(tagsOn(thrice, 0), QStringList{QStringLiteral("two")});
            EXPECT_EQ(tagsOn(thrice, 1), QStringList{QStringLiteral("three")});
            EXPECT_TRUE(thrice.page(1).string().contains(QStringLiteral("second page")));
        }
    }
}

// MuPDF's collecting writer replaces a reference it cannot follow with null
// in the document it writes. The document the user has open keeps its
// references as they are, and the written file holds the annotation.
TEST(PdfWrite, ReferencesThatLeadNowhereStayInTheOpenDocument)
{
    const struct {
        const char* name;
        // Empty means that no sixth object is added, and the annotation's /IRT keeps naming object
        // 9 in a file that has five.
        QByteArray object6;
    } cases[] = {
        {"a number beyond the file", {}},
        {"an object that is null", "null"},
        {"an object that does not parse", "<< /A [ (never closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Annots [4 0 R] >>",
                                  "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /IRT 9 0 R /Popup 5 0 R >>",
                                  "<< /Type /Annot /Subtype /Popup /Rect [0 0 50 50] /Parent 4 0 R >>"};
        if (!c.object6.isEmpty()) {
            // Index 3 is object 4, the annotation. The object appended next becomes number 6,
            // which /IRT now names.
            objects[3].replace("9 0 R", "6 0 R");
            objects.append(c.object6);
        }
        PdfDocument doc = openPdf(rawObjectsPdf(objects));
        ASSERT_FALSE(doc.isNull());
        // This handle is taken before the write and used again after it, so it shows what the
        // write did to the open document and not to a fresh copy.
        const PdfObject annotation = PdfObject::annotationDictionary(doc.page(0).annotations().value(0));
        const int target = c.object6.isEmpty() ? 9 : 6;
        // Makes sure the dangling reference came through opening; otherwise the same comparison
        // after the write would prove nothing.
        ASSERT_EQ(annotation.get(u"IRT").objectNumber(), target);
        PdfResult<QByteArray> written = doc.writeToData();
        ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
        EXPECT_EQ(annotation.get(u"IRT").objectNumber(), target);
        EXPECT_EQ(doc.page(0).annotations().size(), 1);
        PdfDocument again = openPdf(written.value());
        ASSERT_EQ(again.pageCount(), 1);
        EXPECT_EQ(again.page(0).annotations().size(), 1);
    }
}

// The digest a write takes of what it writes is the digest of the file, for
// a file written whole (classic or packed) and for an update appended to
// the file's own bytes.
TEST(PdfWrite, TheDigestTakenWhileWritingIsTheFilesDigest)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    QTemporaryDir dir;
    const QString classic = dir.filePath(QStringLiteral("classic.pdf"));
    ASSERT_TRUE(PdfFixtureBuilder().addPages(12).writeTo(classic));
    const QString packed = dir.filePath(QStringLiteral("packed.pdf"));
    // The same pages again, with their objects in object streams, as the second kind of source.
    ASSERT_EQ(runProgram(QStringLiteral("qpdf"), {QStringLiteral("--object-streams=generate"), classic, packed}), 0);
    for (const QString& source : {classic, packed}) {
        for (const bool appended : {false, true}) {
            SCOPED_TRACE((source == packed ? "packed, " : "classic, ") + std::string(appended ? "appended" : "whole"));
            PdfResult<PdfDocument> opened = PdfDocument::openFile(source);
            ASSERT_TRUE(opened.ok());
            PdfDocument doc = opened.value();
            // Gives the update something to append, and makes the output differ from the source in
            // the whole writes too.
            ASSERT_TRUE(doc.page(0).addAnnotation(PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 40, 40))).ok());
            PdfWriteOptions options;
            options.digest = true;
            options.incremental = appended;
            // Each round writes over the output of the one before, so a digest left from an
            // earlier round would not match.
            const QString out = dir.filePath(QStringLiteral("out.pdf"));
            const PdfResult<PdfWritten> written = doc.writeToFile(out, options);
            ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
            // The file is read again from disk for the comparison, independently of the digest
            // that was taken while writing.
            EXPECT_EQ(written.value().sha256, Hash::sha256HexOfFile(out));
            // SHA-256 is 32 bytes, or 64 hex digits. The length check also rules out two empty
            // strings counting as equal.
            EXPECT_EQ(written.value().sha256.size(), 64);
        }
    }
}
