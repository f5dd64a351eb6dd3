// Annotations other programs wrote survive the editor's saves: nothing is
// lost or doubled, what the user left alone goes back entry by entry (flags,
// comments, popups, names and dates included), attachments keep their files,
// and a file whose save cannot be trusted is left as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>

#include "SavePieces.h"
#include "interchange/NativeMediaReader.h"
#include "model/AnnotationStore.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"
#include "support/ExternalTools.h"
#include "support/InlineAnnotationsPdf.h"
#include "support/RawObjectsPdf.h"
#include "support/TempEnvironment.h"
#include "strings/QStringPrinter.h"

using namespace davu;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool runProducer(const QString& dir, const QString& program, const QStringList& args)
{
    const test::ToolRun run = test::runTool(program, args, {.workingDirectory = dir});
    if (run.exitCode != 0)
        ADD_FAILURE() << program.toStdString() << ": " << run.out.toStdString();
    return run.exitCode == 0;
}

// The outside programs that write a case's fixture.
QStringList producersOf(const QString& kind)
{
    if (kind == QLatin1String("mutool"))
        return {QStringLiteral("mutool")};
    if (kind.startsWith(QLatin1String("mutool")))
        return {QStringLiteral("mutool"), QStringLiteral("qpdf")};
    if (kind == QLatin1String("ghostscript pdfmark"))
        return {QStringLiteral("gs")};
    if (kind == QLatin1String("sound in an object stream"))
        return {QStringLiteral("qpdf")};
    return {};
}

// Highlight with a comment and a popup, ink, stamp, caret, note, attached
// file; on page 2 a square, a text box and a line. Every one carries a
// comment, /NM, /F and a creation date, as a reviewing program writes them.
const char* mutoolScript = R"(
var doc = new PDFDocument();
doc.insertPage(-1, doc.addPage([0,0,612,792], 0, null, ""));
doc.insertPage(-1, doc.addPage([0,0,612,792], 0, null, ""));
var page = doc.loadPage(0);
function common(a, i) { a.getObject().put("NM", "nm-" + i); a.setFlags(4);
  a.getObject().put("CreationDate", "D:20200102030405Z"); }
var hl = page.createAnnotation("Highlight"); hl.setQuadPoints([[100,72,300,72,100,92,300,92]]); hl.setColor([1,1,0]);
  hl.setContents("highlight comment"); hl.setAuthor("Ann"); common(hl, 1); hl.update();
var pop = page.createAnnotation("Popup"); pop.setRect([320,60,500,160]);
  hl.getObject().put("Popup", pop.getObject()); pop.getObject().put("Parent", hl.getObject());
var ink = page.createAnnotation("Ink"); ink.setInkList([[[100,100],[150,120],[200,100]]]); ink.setColor([0,0,1]);
  ink.setContents("ink comment"); common(ink, 2); ink.update();
var st = page.createAnnotation("Stamp"); st.setRect([100,300,250,350]); st.setIcon("Approved");
  st.setContents("stamp comment"); common(st, 3); st.update();
var ca = page.createAnnotation("Caret"); ca.setRect([300,300,320,320]); ca.setContents("caret comment"); common(ca, 4);
  ca.update();
var tx = page.createAnnotation("Text"); tx.setRect([400,400,420,420]); tx.setContents("note text"); common(tx, 5);
  tx.update();
var fa = page.createAnnotation("FileAttachment"); fa.setRect([50,500,70,520]);
  fa.setFilespec(doc.addEmbeddedFile("hello.txt", "text/plain", "hello, attached world", new Date(), new Date(), false));
  fa.setContents("file comment"); common(fa, 6); fa.update();
var page2 = doc.loadPage(1);
var sq = page2.createAnnotation("Square"); sq.setRect([100,600,200,650]); sq.setColor([1,0,0]);
  sq.setContents("square comment"); common(sq, 7); sq.update();
var ft = page2.createAnnotation("FreeText"); ft.setRect([300,232,500,292]); ft.setContents("Free text");
  ft.setDefaultAppearance("Helv", 14, [0,0,1]); common(ft, 8); ft.update();
var ln = page2.createAnnotation("Line"); ln.setLine([300,300],[400,350]); ln.setColor([0,0,0]);
  ln.setContents("line comment"); common(ln, 9); ln.update();
doc.save("mu.pdf", "");
)";

const char* pdfmarks = R"(
[ /Rect [100 100 200 150] /Subtype /Square /Color [1 0 0] /Title (GS Author) /Contents (boxed) /F 132 /NM (gs-1) /ANN pdfmark
[ /Rect [100 300 200 320] /Subtype /Highlight /QuadPoints [100 320 200 320 100 300 200 300] /Color [1 1 0] /Contents (marked) /F 4 /NM (gs-2) /ANN pdfmark
[ /Rect [300 300 320 320] /Subtype /Text /Contents (gs note) /Open true /Name /Comment /F 4 /NM (gs-3) /ANN pdfmark
[ /Rect [300 500 400 560] /Subtype /Ink /InkList [[300 500 350 550 400 510]] /Color [0 0 1] /Contents (drawn) /F 4 /NM (gs-4) /ANN pdfmark
showpage
)";

// One page listing an attached file inline in /Annots, its file hex-encoded,
// next to an indirect square.
QByteArray inlineAttachmentPdf()
{
    const QByteArray hex = QByteArray("inline file bytes").toHex() + ">";
    return test::rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [ << /Type /Annot /Subtype /FileAttachment "
        "/Rect [50 700 70 720] /F 4 /Contents (inline file) /NM (in-1) /FS << /Type /Filespec /F (inline.txt) "
        "/EF << /F 4 0 R >> >> >> 5 0 R 6 0 R ] >>",
        test::rawStream(hex, "/Type /EmbeddedFile /Filter /ASCIIHexDecode"),
        "<< /Type /Annot /Subtype /Square /Rect [100 100 200 200] /C [0 0 1] /F 4 /Contents (square) /NM (in-2) >>",
        // A square whose box is drawn with "re" under a turn of 30 degrees: read
        // as the upright box of its bounds, written back a square.
        "<< /Type /Annot /Subtype /Square /Rect [300 300 400 400] /C [1 0 0] /F 4 /Contents (turned) /NM (in-3) "
        "/AP << /N 7 0 R >> >>",
        test::rawStream("1 0 0 RG 2 w 0.866 0.5 -0.5 0.866 40 10 cm 0 0 60 40 re S",
                        "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << >>"),
    });
}

// Two pages sharing one /Annots array: a text box and an attached file.
QByteArray sharedAnnotsPdf()
{
    return test::rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots 5 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots 5 0 R >>",
        "[6 0 R 7 0 R]",
        "<< /Type /Annot /Subtype /FreeText /Rect [100 100 300 150] /DA (/Helv 12 Tf 0 g) /Contents (shared text) "
        "/F 4 /NM (sh-1) >>",
        "<< /Type /Annot /Subtype /FileAttachment /Rect [50 700 70 720] /F 4 /Contents (shared file) /NM (sh-2) "
        "/FS 8 0 R >>",
        "<< /Type /Filespec /F (shared.txt) /EF << /F 9 0 R >> >>",
        test::rawStream("shared file bytes", "/Type /EmbeddedFile"),
    });
}

// A sound annotation with its samples and a comment; qpdf moves it into an
// object stream.
QByteArray soundPdf()
{
    QByteArray samples;
    for (int i = 0; i < 800; ++i)
        samples.append(char((i * 7) % 256 - 128));
    return test::rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>",
        "<< /Type /Annot /Subtype /Sound /Rect [100 100 120 120] /F 4 /Contents (listen) /NM (so-1) /Name /Speaker "
        "/Sound 5 0 R >>",
        test::rawStream(samples, "/Type /Sound /R 8000 /C 1 /B 8 /E /Signed"),
    });
}

// Readable only once the cross-reference table is rebuilt: every offset is off.
QByteArray repairablePdf()
{
    QByteArray bytes = test::rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R] >>",
        "<< /Type /Annot /Subtype /Polygon /Rect [100 100 200 200] /Vertices [100 100 200 100 150 200] /C [1 0 0] "
        "/F 4 /Contents (polygon) /NM (rp-1) >>",
        "<< /Type /Annot /Subtype /PolyLine /Rect [300 100 400 200] /Vertices [300 100 400 150 350 200] /C [0 0 1] "
        "/F 4 /Contents (polyline) /NM (rp-2) >>",
    });
    return bytes.replace("0000000015 00000 n", "0000000099 00000 n");
}

// What every page lists, read through object access (inline entries and
// broken references included): subtype and comment, sorted per page.
QStringList listing(const PdfDocument& doc)
{
    QStringList out;
    for (int i = 0; i < doc.pageCount(); ++i) {
        const PdfObject annots = PdfObject::pageDictionary(doc.page(i)).get(u"Annots");
        QStringList page;
        for (int k = 0; k < annots.size(); ++k) {
            const PdfObject a = annots.at(k);
            page.append(a.isDictionary() ? a.get(u"Subtype").toName().value_or(QStringLiteral("?")) + QLatin1Char('|')
                                               + a.get(u"Contents").toText().value_or(QString())
                                         : QStringLiteral("not an annotation"));
        }
        page.sort();
        for (const QString& entry : page)
            out.append(QStringLiteral("page %1: %2").arg(i + 1).arg(entry));
    }
    return out;
}

// Every entry of each annotation that has an /NM, by that name. References
// that a rewrite renumbers count by presence, dictionaries by their keys.
std::map<QString, QVariantMap> entriesByName(const PdfDocument& doc)
{
    static const QStringList renumbered{QStringLiteral("P"), QStringLiteral("Popup"), QStringLiteral("Parent"),
                                        QStringLiteral("VexaId")};
    std::map<QString, QVariantMap> out;
    for (int i = 0; i < doc.pageCount(); ++i) {
        const PdfObject annots = PdfObject::pageDictionary(doc.page(i)).get(u"Annots");
        for (int k = 0; k < annots.size(); ++k) {
            const PdfObject a = annots.at(k);
            const QVariant name = a.get(u"NM").toVariant();
            if (!a.isDictionary() || !name.isValid())
                continue;
            QVariantMap entries;
            for (const QString& key : a.keys()) {
                const PdfObject value = a.get(key);
                if (key == QLatin1String("VexaId"))
                    continue;
                if (renumbered.contains(key))
                    entries.insert(key, true);
                else if (value.isDictionary())
                    entries.insert(key, value.keys());
                else
                    entries.insert(key, value.toVariant());
            }
            out[name.toString()] = entries;
        }
    }
    return out;
}

// The files of the attachments the document lists, sorted.
QStringList attachedFiles(const PdfDocument& doc)
{
    QStringList out;
    for (int i = 0; i < doc.pageCount(); ++i) {
        const PdfObject annots = PdfObject::pageDictionary(doc.page(i)).get(u"Annots");
        for (int k = 0; k < annots.size(); ++k) {
            const PdfObject a = annots.at(k);
            if (a.get(u"Subtype").toName() != QStringLiteral("FileAttachment"))
                continue;
            const PdfObject ef = a.get(u"FS").get(u"EF");
            PdfObject stream = ef.get(u"F");
            const PdfResult<PdfStreamData> data = stream.streamData();
            out.append(QStringLiteral("page %1: ").arg(i + 1)
                       + (data.ok() ? QString::fromUtf8(data.value().data) : QStringLiteral("unreadable")));
        }
    }
    out.sort();
    return out;
}

PdfDocument openDocument(const QString& path)
{
    PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    return opened.ok() ? opened.value() : PdfDocument();
}

class ForeignAnnotationsSave : public ::testing::Test {
protected:
    test::TempEnvironment env;
    QString folder = env.root() + QStringLiteral("/docs");

    void SetUp() override { QDir().mkpath(folder); }

    // The document opened with its annotations, ready to be saved.
    std::unique_ptr<test::SavePieces> openForSaving(const QString& path)
    {
        auto editor = std::make_unique<test::SavePieces>();
        editor->open(path);
        return editor;
    }

    void forgetSidecar(test::SavePieces& editor, const QString& path)
    {
        const auto& storage = *editor.session.storageService;
        QFile::remove(storage.sidecarPath(storage.documentKey(path)));
    }

    // The fixture of one case at `path`; false when it could not be made.
    bool make(const QString& kind, const QString& path)
    {
        const QString mu = folder + QStringLiteral("/mu.pdf");
        if (kind.startsWith(QLatin1String("mutool"))) {
            if (!writeAll(folder + QStringLiteral("/make.js"), mutoolScript)
                || !runProducer(folder, QStringLiteral("mutool"), {QStringLiteral("run"), QStringLiteral("make.js")}))
                return false;
            if (kind == QLatin1String("mutool"))
                return QFile::rename(mu, path);
            const QStringList args = kind == QLatin1String("mutool+qpdf object streams")
                ? QStringList{QStringLiteral("--object-streams=generate"), mu, path}
                : QStringList{QStringLiteral("--object-streams=disable"), QStringLiteral("--compress-streams=n"),
                              QStringLiteral("--decode-level=none"), mu, path};
            return runProducer(folder, QStringLiteral("qpdf"), args);
        }
        if (kind == QLatin1String("ghostscript pdfmark"))
            return writeAll(folder + QStringLiteral("/marks.ps"), pdfmarks)
                   && runProducer(folder, QStringLiteral("gs"),
                          {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                           QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-o"), path,
                           QStringLiteral("marks.ps")});
        if (kind == QLatin1String("inline attachment"))
            return writeAll(path, inlineAttachmentPdf());
        if (kind == QLatin1String("inline annotations"))
            return writeAll(path, test::inlineAnnotationsPdf());
        if (kind == QLatin1String("shared annotations"))
            return writeAll(path, sharedAnnotsPdf());
        if (kind == QLatin1String("sound in an object stream")) {
            const QString raw = folder + QStringLiteral("/sound-raw.pdf");
            return writeAll(raw, soundPdf())
                   && runProducer(folder, QStringLiteral("qpdf"), {QStringLiteral("--object-streams=generate"), raw, path});
        }
        return writeAll(path, repairablePdf());
    }
};

} // namespace

// Open, save, open again (with the sidecar, then without it) and save each
// time: every listing, untouched entry and attached file stays as the
// producer wrote it.
TEST_F(ForeignAnnotationsSave, UntouchedAnnotationsSurviveSaveCycles)
{
    const QStringList kinds{QStringLiteral("mutool"),
                            QStringLiteral("mutool+qpdf object streams"),
                            QStringLiteral("mutool+qpdf classic"),
                            QStringLiteral("ghostscript pdfmark"),
                            QStringLiteral("inline attachment"),
                            QStringLiteral("inline annotations"),
                            QStringLiteral("shared annotations"),
                            QStringLiteral("sound in an object stream"),
                            QStringLiteral("repairable")};
    for (const QString& kind : kinds) {
        SCOPED_TRACE(kind.toStdString());
        const QString path = folder + QLatin1Char('/') + QString(kind).replace(QLatin1Char(' '), QLatin1Char('-'))
                             + QStringLiteral(".pdf");
        // A missing producer fails on CI (the set-up installs them all) and
        // leaves its cases out elsewhere.
        const QStringList producers = producersOf(kind);
        if (!std::all_of(producers.begin(), producers.end(), [](const QString& p) { return test::hasTool(p); }))
            continue;
        if (!make(kind, path)) {
            ADD_FAILURE() << "fixture not made";
            continue;
        }
        const PdfDocument original = openDocument(path);
        ASSERT_FALSE(original.isNull());
        const QStringList listed = listing(original);
        const auto entries = entriesByName(original);
        const QStringList files = attachedFiles(original);
        ASSERT_FALSE(listed.isEmpty());

        size_t models = 0;
        for (int cycle = 0; cycle < 3; ++cycle) {
            SCOPED_TRACE(cycle == 1 ? "reopened with its sidecar" : cycle == 2 ? "reopened without a sidecar" : "first");
            const QByteArray before = fileBytes(path);
            auto editor = openForSaving(path);
            if (cycle == 0)
                models = editor->store().annotations().size();
            if (cycle == 0 && kind == QLatin1String("inline attachment")) {
                // The square drawn with "re" under a turn is not turned.
                const auto& all = editor->store().annotations();
                EXPECT_TRUE(std::none_of(all.begin(), all.end(), [](const AnyAnnotation& a) {
                    return a.rotation() != 0 || a.is<PolyShapeAnnotation>();
                }));
            }
            else
                EXPECT_EQ(editor->store().annotations().size(), models);
            const bool saved = editor->save.saveInPlaceAfterLoad().ok();
            if (!saved) {
                // Only a file that needed repair may refuse, and then it stays as it was.
                EXPECT_EQ(kind, QStringLiteral("repairable"));
                EXPECT_EQ(fileBytes(path), before);
                break;
            }
            if (cycle == 1)
                forgetSidecar(*editor, path);
            const PdfDocument written = openDocument(path);
            ASSERT_FALSE(written.isNull());
            EXPECT_EQ(listing(written), listed) << listing(written).join(u';').toStdString() << " / was " << listed.join(u';').toStdString();
            EXPECT_EQ(attachedFiles(written), files);
            const auto after = entriesByName(written);
            for (const auto& [name, was] : entries) {
                const auto found = after.find(name);
                ASSERT_NE(found, after.end()) << name.toStdString();
                EXPECT_EQ(found->second, was) << name.toStdString() << ": "
                                              << found->second.keys().join(u' ').toStdString() << " / was "
                                              << was.keys().join(u' ').toStdString();
            }
        }
    }
}

// A changed annotation is written afresh but keeps what the model does not
// hold: the comment, its popup, its name, flags and creation date.
TEST_F(ForeignAnnotationsSave, ChangedAnnotationsKeepWhatTheModelDoesNotHold)
{
    DAVU_REQUIRE_TOOLS("mutool");
    const QString path = folder + QStringLiteral("/changed.pdf");
    ASSERT_TRUE(make(QStringLiteral("mutool"), path));
    const qsizetype listedBefore = listing(openDocument(path)).size();
    auto editor = openForSaving(path);
    std::vector<AnyAnnotation> all = editor->store().annotations();
    int changed = 0;
    for (AnyAnnotation& model : all) {
        if (!model.is<TextMarkupAnnotation>() && !model.is<InkAnnotation>() && !model.is<ShapeAnnotation>())
            continue;
        model.base().color = QStringLiteral("#00FF00");
        model.base().bounds.translate(5, 5);
        editor->store().updateAnnotation(model.id(), model);
        ++changed;
    }
    ASSERT_EQ(changed, 4); // highlight, ink, square, line
    ASSERT_TRUE(editor->save.saveInPlaceAfterLoad());
    // Opened again with its sidecar and saved: still kept.
    ASSERT_TRUE(openForSaving(path)->save.saveInPlaceAfterLoad());

    const PdfDocument written = openDocument(path);
    const auto after = entriesByName(written);
    struct Expect {
        const char* name;
        const char* comment;
        bool popup;
    } expects[] = {
        {"/nm-1", "highlight comment", true},
        {"/nm-2", "ink comment", false},
        {"/nm-7", "square comment", false},
        {"/nm-9", "line comment", false},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.name);
        const auto found = after.find(QString::fromLatin1(e.name));
        ASSERT_NE(found, after.end());
        const QVariantMap& entries = found->second;
        EXPECT_EQ(entries.value(QStringLiteral("Contents")).toString(), QString::fromLatin1(e.comment));
        EXPECT_EQ(entries.contains(QStringLiteral("Popup")), e.popup);
        EXPECT_EQ(entries.value(QStringLiteral("CreationDate")).toString(), QStringLiteral("/D:20200102030405Z"));
        EXPECT_EQ(entries.value(QStringLiteral("F")).toLongLong() & 4, 4);
        EXPECT_EQ(entries.value(QStringLiteral("C")).toList(), (QVariantList{0, 1, 0}));
    }
    // Nothing on the pages was lost or doubled.
    EXPECT_EQ(listing(written).size(), listedBefore);
}

// Sticky notes as many programs write them, plain /Text entries without
// appearance streams: opening and saving keeps every one with its comment,
// on a page with one note and on a crowded page.
TEST_F(ForeignAnnotationsSave, NotesWithoutAppearancesAllSurvive)
{
    for (const int count : {1, 300}) {
        SCOPED_TRACE(count);
        QList<QByteArray> bodies{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"};
        QByteArray annots;
        for (int i = 0; i < count; ++i)
            annots += QByteArray::number(4 + i) + " 0 R ";
        bodies << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>";
        QStringList expected;
        for (int i = 0; i < count; ++i) {
            const int x = 10 + (i % 30) * 19, y = 10 + (i / 30) * 19;
            bodies << "<< /Type /Annot /Subtype /Text /Rect [" + QByteArray::number(x) + " " + QByteArray::number(y) + " "
                          + QByteArray::number(x + 16) + " " + QByteArray::number(y + 16) + "] /Contents (Note "
                          + QByteArray::number(i) + ") /T (Reviewer) /C [1 0.8 0] /F 4 >>";
            expected << QStringLiteral("page 1: Text|Note %1").arg(i);
        }
        expected.sort();
        const QString path = folder + QStringLiteral("/notes-%1.pdf").arg(count);
        ASSERT_TRUE(writeAll(path, test::rawObjectsPdf(bodies)));
        ASSERT_EQ(listing(openDocument(path)), expected);
        for (int cycle = 0; cycle < 2; ++cycle) {
            SCOPED_TRACE(cycle == 0 ? "first" : "reopened with its sidecar");
            auto editor = openForSaving(path);
            EXPECT_EQ(editor->store().annotations().size(), size_t(count));
            ASSERT_TRUE(editor->save.saveInPlaceAfterLoad());
            EXPECT_EQ(listing(openDocument(path)), expected);
        }
    }
}

namespace {

// A note without /Popup and a highlight whose /Popup names one of its two
// popups: every popup names its parent, and two are named by none, as some
// reviewing programs write a comment's popups.
QByteArray unnamedPopupsPdf()
{
    return test::rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R] >>",
        "<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /Contents (note) /NM (note) /F 4 >>",
        "<< /Type /Annot /Subtype /Popup /Rect [130 650 300 720] /Parent 4 0 R /NM (note-popup) >>",
        "<< /Type /Annot /Subtype /Highlight /Rect [100 500 300 520] /QuadPoints [100 520 300 520 100 500 300 500] "
        "/C [1 1 0] /Contents (marked) /NM (mark) /F 4 /Popup 7 0 R >>",
        "<< /Type /Annot /Subtype /Popup /Rect [320 450 500 520] /Parent 6 0 R /NM (mark-own) >>",
        "<< /Type /Annot /Subtype /Popup /Rect [320 380 500 440] /Parent 6 0 R /NM (mark-extra) /Open true >>",
    });
}

// Each listed annotation by its /NM: "subtype" for a parent, and
// "Popup of <parent's /NM>" for a popup whose parent is listed too, with
// "named" when that parent's /Popup names it.
std::map<QString, QString> popupLinks(const PdfDocument& doc)
{
    std::map<QString, QString> out;
    const PdfObject annots = PdfObject::pageDictionary(doc.page(0)).get(u"Annots");
    QSet<int> listed;
    for (int k = 0; k < annots.size(); ++k)
        listed.insert(annots.at(k).objectNumber());
    for (int k = 0; k < annots.size(); ++k) {
        const PdfObject a = annots.at(k);
        const QString name = a.get(u"NM").toText().value_or(QStringLiteral("?"));
        const QString type = a.get(u"Subtype").toName().value_or(QString());
        if (type != QLatin1String("Popup")) {
            out[name] = type;
            continue;
        }
        const PdfObject parent = a.get(u"Parent");
        QString link = listed.contains(parent.objectNumber())
                           ? QStringLiteral("Popup of ") + parent.get(u"NM").toText().value_or(QStringLiteral("?"))
                           : QStringLiteral("Popup of an unlisted parent");
        if (parent.get(u"Popup").sameObject(a))
            link += QStringLiteral(", named");
        out[name] = link;
    }
    return out;
}

} // namespace

// Popups their parent does not name stay through open and save, each still
// naming what its parent became: as they were when the comments were left
// alone, on the rewritten annotation when they were changed, and gone with
// a deleted parent. The popup a parent names keeps being named.
TEST_F(ForeignAnnotationsSave, PopupsTheirParentDoesNotNameAreKept)
{
    const std::map<QString, QString> asWritten{{"note", "Text"},
                                               {"note-popup", "Popup of note"},
                                               {"mark", "Highlight"},
                                               {"mark-own", "Popup of mark, named"},
                                               {"mark-extra", "Popup of mark"}};
    enum class Edit { none, moved, deleted };
    struct Case {
        const char* name;
        Edit edit;
        std::map<QString, QString> saved;
    };
    const Case cases[] = {
        {"left alone", Edit::none, asWritten},
        {"both moved", Edit::moved, asWritten},
        {"both deleted", Edit::deleted, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + QStringLiteral("/popups.pdf");
        QFile::remove(path);
        ASSERT_TRUE(writeAll(path, unnamedPopupsPdf()));
        ASSERT_EQ(popupLinks(openDocument(path)), asWritten);
        // Saved, opened again with its sidecar and saved, then without it.
        for (int cycle = 0; cycle < 3; ++cycle) {
            SCOPED_TRACE(cycle);
            auto editor = openForSaving(path);
            if (cycle == 0 && c.edit != Edit::none) {
                std::vector<QUuid> ids;
                for (AnyAnnotation model : editor->store().annotations()) {
                    ids.push_back(model.id());
                    model.base().bounds.translate(0, -40);
                    if (c.edit == Edit::moved)
                        editor->store().updateAnnotation(model.id(), model);
                }
                ASSERT_EQ(ids.size(), 2u);
                if (c.edit == Edit::deleted)
                    editor->store().deleteAnnotations(ids);
            }
            ASSERT_TRUE(editor->save.saveInPlaceAfterLoad());
            if (cycle == 1)
                forgetSidecar(*editor, path);
            editor.reset();
            const PdfDocument written = openDocument(path);
            std::map<QString, QString> links = popupLinks(written);
            // A note written afresh brings a popup of its own.
            if (c.edit == Edit::moved)
                EXPECT_EQ(links.erase(QStringLiteral("?")), 1u);
            EXPECT_EQ(links, c.saved);
            if (c.edit == Edit::moved) {
                const PdfObject annots = PdfObject::pageDictionary(written.page(0)).get(u"Annots");
                for (int k = 0; k < annots.size(); ++k) {
                    if (annots.at(k).get(u"NM").toText() != QStringLiteral("mark-extra"))
                        continue;
                    // The moved highlight, its frame a little wider than its marks.
                    const QPointF centre = annots.at(k).get(u"Parent").get(u"Rect").toRect().value_or(QRectF()).center();
                    EXPECT_NEAR(centre.x(), 200, 1);
                    EXPECT_NEAR(centre.y(), 470, 1);
                }
            }
            if (test::hasTool(QStringLiteral("qpdf"))) {
                const test::ToolRun check = test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
                EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
            }
        }
    }
}
