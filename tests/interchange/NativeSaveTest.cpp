// The save flow: what it adds around each model, what it leaves behind, and
// how it keeps, sets or removes a document's password.
#include "InterchangeTestSupport.h"

#include "interchange/NativePDFAnnotationConverter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;
namespace NPC = davu::NativePDFAnnotationConverter;

namespace {

// Runs the native save from models to a written PDF and checks three results: the reopened file,
// the in-memory document afterwards, and what the save logs or returns. Most tests build models
// with inkOn or modelOn, pass them through saveAndOpen, and pick the written annotations out with
// ofType. Tests that expect a refusal call NPC::save themselves, because saveAndOpen treats a
// failed save as a test failure. The fixture object is built anew for each test, so its temporary
// folder and target file are not shared between tests.
class NativeSave : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("out.pdf")); }

    // Saves and opens the result.
    PdfDocument saveAndOpen(const std::vector<AnyAnnotation>& models, PdfDocument& doc,
                            const NPC::SaveOptions& options = {})
    {
        // These are EXPECT rather than ASSERT checks because a fatal gtest assertion can stand
        // only in a function returning void. After a failure the helper carries on and hands back
        // a default document.
        EXPECT_TRUE(NPC::save(models, doc, path(), options));
        PdfResult<PdfDocument> saved = PdfDocument::openFile(path());
        EXPECT_TRUE(saved.ok());
        return saved.ok() ? saved.value() : PdfDocument();
    }
};

QList<PdfAnnotation> ofType(const PdfPage& page, const QString& type)
{
    // Matches keep the page's annotation order. Tests rely on that when they read result [0] as
    // the first model they passed in.
    QList<PdfAnnotation> out;
    for (const PdfAnnotation& a : page.annotations())
        if (a.type() == type)
            out.append(a);
    return out;
}

InkAnnotation inkOn(qint64 page)
{
    // Page numbers count from 0, and the single stroke runs along the diagonal of the bounds.
    auto ink = modelOn<InkAnnotation>(page, QRectF(100, 100, 50, 50));
    ink.strokes = {{QPointF(100, 100), QPointF(150, 150)}};
    return ink;
}

} // namespace

TEST_F(NativeSave, ModelsOnMissingPagesAreSkippedButCounted)
{
    // Five pages have the indexes 0 to 4, so the model on page 7 has nowhere to go while those on
    // 0 and 4 do.
    PdfDocument doc = blankDocument(5);
    testing::internal::CaptureStderr();
    PdfDocument saved = saveAndOpen({inkOn(0), inkOn(7), inkOn(4)}, doc);
    const std::string log = testing::internal::GetCapturedStderr();
    // The logged count is that of the models handed in, 3, not of the annotations written, 2. The
    // message gives the file name without its folder.
    EXPECT_NE(log.find("[PDFAnnotation] Saved 3 annotations to PDF: out.pdf"), std::string::npos) << log;
    int written = 0;
    for (int i = 0; i < saved.pageCount(); ++i)
        written += int(saved.page(i).annotations().size());
    // Ink brings no companion annotation, so the total over all pages equals the models written:
    // one on page 0 and one on page 4.
    EXPECT_EQ(written, 2);
    EXPECT_EQ(saved.page(4).annotations().size(), 1);
}

TEST_F(NativeSave, LockedFlagIsAddedToWhatIsThere)
{
    // Locked is the bit worth 128 in /F. A number keeps its bits, so 4 | 128 = 132, and 4.0 counts
    // as 4. A missing value or the string "4" counts as no flags and leaves 128 alone.
    struct Case {
        QVariant before;
        qlonglong after;
    } cases[] = {{qlonglong(4), 132}, {QVariant(), 128}, {QStringLiteral("4"), 128}, {4.0, 132}};
    for (const Case& c : cases) {
        PdfAnnotation a = PdfAnnotation::create(QStringLiteral("Square"), QRectF(0, 0, 10, 10));
        a.setValue(QStringLiteral("/F"), c.before);
        NPC::markLocked(a);
        EXPECT_EQ(a.value(QStringLiteral("/F")).toLongLong(), c.after);
    }
}

TEST_F(NativeSave, CommonEntriesCarryAuthorDatesAndSubject)
{
    auto ink = inkOn(0);
    ink.author = QStringLiteral("Ana");
    ink.subject = QStringLiteral("Review");
    ink.createdAt = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
    ink.modifiedAt = QDateTime(QDate(2024, 3, 6), QTime(1, 2, 3), Qt::UTC);
    ink.isLocked = true;
    // The second ink differs in what it lacks: no author set, a subject that is set but empty, and
    // no lock.
    auto anonymous = inkOn(0);
    anonymous.subject = QString();
    auto link = modelOn<LinkAnnotation>(0, QRectF(300, 300, 40, 20));
    link.urlString = QStringLiteral("example.org");
    // The link gets an author and a subject so that their absence from the file shows links are
    // left out of these entries, not that there was nothing to write.
    link.author = QStringLiteral("Ana");
    link.subject = QStringLiteral("Web");

    PdfDocument doc = blankDocument();
    PdfDocument saved = saveAndOpen({ink, anonymous, link}, doc);
    const QList<PdfAnnotation> inks = ofType(saved.page(0), QStringLiteral("Ink"));
    ASSERT_EQ(inks.size(), 2);
    EXPECT_EQ(inks[0].value("/T").toString(), QStringLiteral("Ana"));
    EXPECT_EQ(inks[0].value("/CreationDate").toString(), QStringLiteral("D:20240305140709Z"));
    EXPECT_EQ(inks[0].value("/M").toString(), QStringLiteral("D:20240306010203Z"));
    EXPECT_EQ(inks[0].value("/Subj").toString(), QStringLiteral("Review"));
    // Masked, because the print bit (4) may be set beside the lock bit; the unlocked ink below is
    // compared whole.
    EXPECT_EQ(inks[0].value("/F").toLongLong() & 128, 128);
    // No author writes an empty one; an empty subject none.
    EXPECT_EQ(inks[1].value("/T"), QVariant(QString()));
    EXPECT_FALSE(inks[1].value("/Subj").isValid());
    EXPECT_EQ(inks[1].value("/F").toLongLong(), 4); // printable, not locked

    const QList<PdfAnnotation> links = ofType(saved.page(0), QStringLiteral("Link"));
    ASSERT_EQ(links.size(), 1);
    for (const char* key : {"/T", "/M", "/CreationDate", "/Subj"})
        EXPECT_FALSE(links[0].value(QString::fromLatin1(key)).isValid()) << key;
}

TEST_F(NativeSave, NotesGetAPopupBesideThemOrWhereTheyKeptIt)
{
    // The note ends at x = 520 on a page 595 wide, so a popup 180 wide cannot fit to its right.
    auto placed = modelOn<StickyNoteAnnotation>(0, QRectF(500, 700, 20, 20));
    placed.text = QStringLiteral("a");
    placed.author = QStringLiteral("Bo");
    auto open = modelOn<StickyNoteAnnotation>(0, QRectF(50, 50, 20, 20));
    open.popupRect = QRectF(100, 100, 150, 90);
    open.popupOpen = true;
    // Copied after popupRect and popupOpen are set, so the two notes differ in the open state
    // alone.
    auto closed = open;
    closed.popupOpen = false;

    PdfDocument doc = openPdf(PdfFixtureBuilder().addPages(1, {595, 842}).build());
    PdfDocument saved = saveAndOpen({placed, open, closed}, doc);
    const QList<PdfAnnotation> notes = ofType(saved.page(0), QStringLiteral("Text"));
    ASSERT_EQ(notes.size(), 3);
    EXPECT_EQ(ofType(saved.page(0), QStringLiteral("Popup")).size(), 3);

    // 180 × 120 to the right, pulled back inside the page: x = min(524, 415).
    const PdfAnnotation popup = notes[0].popup();
    ASSERT_FALSE(popup.isNull());
    // To the right would be 520 + 4 = 524, but the page allows at most 595 - 180 = 415.
    // Vertically, 600 + 120 = 720 puts the popup's upper edge level with the note's, since y grows
    // upwards in PDF space.
    EXPECT_EQ(popup.bounds(), QRectF(415, 600, 180, 120));
    EXPECT_EQ(popup.value("/T").toString(), QStringLiteral("Bo"));
    // The link has to hold both ways: the note names the popup, and the popup names the note.
    EXPECT_EQ(popup.parent(), notes[0]);

    EXPECT_EQ(notes[1].popup().bounds(), QRectF(100, 100, 150, 90));
    EXPECT_EQ(notes[1].value("/Open"), QVariant(true));
    EXPECT_EQ(notes[1].popup().value("/Open"), QVariant(true));
    // A closed note has no /Open at all, on itself or its popup, rather than a false one.
    EXPECT_FALSE(notes[2].value("/Open").isValid());
    EXPECT_FALSE(notes[2].popup().value("/Open").isValid());
    EXPECT_FALSE(notes[0].value("/Open").isValid());
}

TEST_F(NativeSave, UnrotatedTextBoxesWithABorderGetABorderBoxAfterThem)
{
    auto box = modelOn<FreeTextAnnotation>(0, QRectF(100, 500, 200, 40), "#000000");
    box.text = QStringLiteral("Boxed");
    box.borderColor = QStringLiteral("#FF0000");
    // Thinner than the 0.5 the written box is expected to have, so this width exercises the lower
    // limit.
    box.borderWidth = 0.2;
    box.borderStyle = BorderStyle::dotted;
    box.isLocked = true;
    auto unbordered = box;
    unbordered.borderColor.reset();
    auto turned = box;
    turned.rotation = 15;
    auto unreadable = box;
    // Three hex digits are not read as a color here, so this box is treated like the one without a
    // border.
    unreadable.borderColor = QStringLiteral("#F00");

    PdfDocument doc = blankDocument();
    PdfDocument saved = saveAndOpen({box, unbordered, turned, unreadable}, doc);
    const QList<PdfAnnotation> all = saved.page(0).annotations();
    // Four text boxes and one border box: only the first model is unrotated and has a readable
    // border color. The square comes directly after its text, ahead of the other models.
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all[0].type(), QStringLiteral("FreeText"));
    ASSERT_EQ(all[1].type(), QStringLiteral("Square"));
    EXPECT_EQ(all[1].bounds(), all[0].bounds()); // both fitted to the text
    // With y growing upwards, top() is the lower edge and top() + height() the upper one. Fitting
    // to the text keeps the upper edge at 500 + 40 = 540.
    EXPECT_EQ(all[1].bounds().top() + all[1].bounds().height(), 540);
    EXPECT_EQ(all[1].borderWidth(), 0.5);
    EXPECT_EQ(all[1].dashPattern(), (QList<double>{2, 3}));
    EXPECT_EQ(all[1].color(), QColor(Qt::red));
    EXPECT_FALSE(all[1].interiorColor().has_value());
    EXPECT_EQ(all[1].value("/F").toLongLong() & 128, 128);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(all[i].type(), QStringLiteral("FreeText"));
}

TEST_F(NativeSave, TheDocumentIsLeftAsItWasBeforeTheSave)
{
    // A form field and a foreign link stay; a managed square of an earlier
    // save goes (it is a model now), and nothing this save added stays.
    PdfDocument doc = blankDocument();
    PdfPage page = doc.page(0);
    PdfAnnotation widget = PdfAnnotation::create(QStringLiteral("Widget"), QRectF(10, 10, 50, 20));
    PdfAnnotation foreignLink = PdfAnnotation::create(QStringLiteral("Link"), QRectF(10, 40, 50, 20));
    PdfAnnotation earlier = PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 70, 50, 20));
    for (PdfAnnotation* a : {&widget, &foreignLink, &earlier})
        ASSERT_TRUE(page.addAnnotation(*a).ok());
    auto note = modelOn<StickyNoteAnnotation>(0, QRectF(200, 200, 20, 20));
    PdfDocument saved = saveAndOpen({inkOn(0), note}, doc);
    // The page handle was taken before the save and still shows the page's present state, so it
    // reveals both what was taken out and what was put back.
    EXPECT_EQ(page.annotations(), (QList<PdfAnnotation>{widget, foreignLink}));
    // The file holds both kept annotations plus the ink, the note and its popup.
    EXPECT_EQ(saved.page(0).annotations().size(), 5);
    EXPECT_EQ(ofType(saved.page(0), QStringLiteral("Square")).size(), 0);
}

// A popup its parent does not name stays when the parent is written afresh,
// and in the written file it names the annotation that took the parent's
// place (read back and linked again when nothing else told the save).
TEST_F(NativeSave, APopupItsParentDoesNotNameFollowsTheParentWrittenAfresh)
{
    PdfDocument blank = blankDocument(1);
    // The same model is saved twice. The first save gives a file whose ink is native, and the
    // second replaces that ink with a new one.
    const InkAnnotation ink = inkOn(0);
    const QString first = dir.filePath(QStringLiteral("first.pdf"));
    ASSERT_TRUE(NPC::save({ink}, blank, first));
    PdfResult<PdfDocument> opened = PdfDocument::openFile(first);
    ASSERT_TRUE(opened.ok());
    PdfDocument doc = opened.value();
    PdfPage page = doc.page(0);
    // value(0) gives a default annotation when the list is empty, which the null check then
    // catches.
    PdfAnnotation parent = ofType(page, QStringLiteral("Ink")).value(0);
    ASSERT_FALSE(parent.isNull());
    PdfAnnotation popup = PdfAnnotation::create(QStringLiteral("Popup"), QRectF(300, 300, 120, 60));
    ASSERT_TRUE(page.addAnnotation(popup).ok());
    // Linking first and then clearing the parent's side is what leaves the popup with a /Parent
    // while the parent has no /Popup.
    ASSERT_TRUE(parent.setPopup(popup).ok());
    ASSERT_TRUE(parent.setPopup(PdfAnnotation()).ok()); // the popup names it; it names none

    PdfDocument saved = saveAndOpen({ink}, doc);
    const QList<PdfAnnotation> inks = ofType(saved.page(0), QStringLiteral("Ink"));
    const QList<PdfAnnotation> popups = ofType(saved.page(0), QStringLiteral("Popup"));
    // One ink shows the old parent was replaced, so the popup's parent below can only be the new
    // annotation.
    ASSERT_EQ(inks.size(), 1);
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(popups[0].parent(), inks[0]);
}

TEST_F(NativeSave, AlreadyRemovedManagedAnnotationsAreNotRemovedAgain)
{
    PdfDocument doc = blankDocument();
    PdfAnnotation square = PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 70, 50, 20));
    ASSERT_TRUE(doc.page(0).addAnnotation(square).ok());
    NPC::SaveOptions options;
    // With this set the save removes nothing of its own accord: the square, which would go in an
    // ordinary save, stays and reaches the file even though no model stands for it.
    options.managedAlreadyRemoved = true;
    PdfDocument saved = saveAndOpen({}, doc, options);
    EXPECT_EQ(ofType(saved.page(0), QStringLiteral("Square")).size(), 1);
}

TEST_F(NativeSave, FailuresWriteNothingAndSaySo)
{
    PdfDocument doc = blankDocument();
    testing::internal::CaptureStderr();
    // The folder does not exist and the save does not create it, so the failure comes at the
    // writing step, after the document has been prepared.
    const SaveStatus saved = NPC::save({inkOn(0)}, doc, dir.filePath(QStringLiteral("missing/folder/out.pdf")));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().reason, SaveErrorReason::WriteFailed);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[PDFAnnotation] Failed to write PDF:"), std::string::npos) << log;
    // The ink added for the write must come off on the failing path too, or a second attempt would
    // start from a changed page.
    EXPECT_TRUE(doc.page(0).annotations().isEmpty());
}

// The file is written beside the target under a private name, checked, and
// renamed over it: the folder then holds the target alone, with its mode.
TEST_F(NativeSave, ASaveReplacesTheFileKeepingItsModeAndLeavesNothingBeside)
{
    QFile old(path());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old bytes") > 0);
    old.close();
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // Read back instead of reusing the constant, because Qt can also report the current user's
    // permission bits, which were not in the value set.
    const QFile::Permissions mode = QFile::permissions(path());
    PdfDocument doc = blankDocument();
    PdfDocument saved = saveAndOpen({inkOn(0)}, doc);
    EXPECT_EQ(ofType(saved.page(0), QStringLiteral("Ink")).size(), 1);
    EXPECT_EQ(QFile::permissions(path()), mode);
    // Hidden entries are listed as well, so a leftover file with a dot name would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("out.pdf")});
}

// A protected document keeps its password unless the user chose to take it
// off; password options set a new one.
TEST_F(NativeSave, PasswordsAreKeptSetOrRemovedOnlyAsAsked)
{
    PdfDocument plain = blankDocument();
    PdfWriteOptions protect;
    protect.encryption = PdfEncryption::Aes256;
    // User and owner password are the same, so "old" opens the document in either role.
    protect.userPassword = protect.ownerPassword = QStringLiteral("old");
    PdfResult<QByteArray> lockedBytes = plain.writeToData(protect);
    ASSERT_TRUE(lockedBytes.ok());

    struct Case {
        const char* name;
        bool protectedSource;
        std::optional<QString> newPassword;
        bool removePassword;
        std::optional<QString> currentPassword;
        bool saved; // otherwise the document counts as locked
        std::optional<QString> opensWith; // nothing: opens without a password
    } cases[] = {
        {"plain stays plain", false, std::nullopt, false, std::nullopt, true, std::nullopt},
        {"plain gets a password", false, QStringLiteral("new"), false, std::nullopt, true, QStringLiteral("new")},
        {"protected keeps its password", true, std::nullopt, false, std::nullopt, true, QStringLiteral("old")},
        {"protected keeps it even with the password at hand", true, std::nullopt, false, QStringLiteral("old"), true,
         QStringLiteral("old")},
        {"protected gets a new password", true, QStringLiteral("new"), false, QStringLiteral("old"), true,
         QStringLiteral("new")},
        {"removal asked with the password", true, std::nullopt, true, QStringLiteral("old"), true, std::nullopt},
        {"removal asked with a wrong password", true, std::nullopt, true, QStringLiteral("guess"), false, std::nullopt},
        {"removal asked without the password", true, std::nullopt, true, std::nullopt, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // A file already there stays as it was when the save fails.
            QFile previous(path());
            ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
            // The inner scope closes the file, which flushes these bytes to disk before the save
            // runs.
            previous.write("previous file");
        }
        PdfDocument doc = c.protectedSource ? openPdf(lockedBytes.value()) : blankDocument();
        if (c.protectedSource) {
            // Unlocking comes before the save in every protected case, yet it does not stand in
            // for the current password: removal without currentPassword is still refused on a
            // document opened with "old".
            ASSERT_TRUE(doc.unlock(QStringLiteral("old")));
        }
        NPC::SaveOptions options;
        options.writeOptions = passwordWriteOptions(c.newPassword);
        options.removePassword = c.removePassword;
        options.currentPassword = c.currentPassword;
        testing::internal::CaptureStderr();
        const SaveStatus saved = NPC::save({inkOn(0)}, doc, path(), options);
        const std::string log = testing::internal::GetCapturedStderr();
        // Fatal, because the code below reads either the error or the written file, depending on
        // this outcome.
        ASSERT_EQ(saved.ok(), c.saved) << log;
        if (!c.saved) {
            EXPECT_EQ(saved.error().reason, SaveErrorReason::DocumentLocked);
            EXPECT_NE(log.find("Cannot remove password: missing/incorrect current password"), std::string::npos);
            EXPECT_NE(log.find("Failed to create data representation"), std::string::npos);
            QFile previous(path());
            ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
            // The old bytes must survive whole, so a refused removal may not truncate or replace
            // the target.
            EXPECT_EQ(previous.readAll(), QByteArray("previous file"));
            continue;
        }
        PdfResult<PdfDocument> written = PdfDocument::openFile(path());
        ASSERT_TRUE(written.ok());
        PdfDocument out = written.value();
        EXPECT_EQ(out.isLocked(), c.opensWith.has_value());
        if (c.opensWith) {
            // The wrong password is tried while the document is still locked, so that its refusal
            // says something about the password.
            EXPECT_FALSE(out.unlock(QStringLiteral("wrong")));
            EXPECT_TRUE(out.unlock(*c.opensWith));
        }
        EXPECT_EQ(ofType(out.page(0), QStringLiteral("Ink")).size(), 1);
    }
}

// Taking a password off writes the whole document, not a copy of its pages:
// the outline survives.
TEST_F(NativeSave, RemovingAPasswordKeepsTheOutline)
{
    PdfDocument source = blankDocument(2);
    PdfOutlineItem item;
    item.label = QStringLiteral("Chapter");
    // The destination is the second page, the same page that receives the ink below.
    item.destination = PdfDestination{1, QPointF(0, 700)};
    ASSERT_TRUE(source.setOutline(QList<PdfOutlineItem>{item}).ok());
    PdfWriteOptions protect;
    protect.encryption = PdfEncryption::Aes256;
    protect.userPassword = protect.ownerPassword = QStringLiteral("pw");
    PdfDocument doc = openPdf(source.writeToData(protect).valueOr({}));
    ASSERT_TRUE(doc.unlock(QStringLiteral("pw")));
    NPC::SaveOptions options;
    options.removePassword = true;
    options.currentPassword = QStringLiteral("pw");
    PdfDocument saved = saveAndOpen({inkOn(1)}, doc, options);
    EXPECT_FALSE(saved.isLocked());
    // Checked apart from isLocked, since a PDF can be encrypted and still open without asking for
    // a password.
    EXPECT_FALSE(saved.isEncrypted());
    ASSERT_TRUE(saved.outline().has_value());
    EXPECT_EQ(saved.outline()->value(0).label, QStringLiteral("Chapter"));
}

TEST(NativeSaveDates, PdfDatesAreWrittenInUtc)
{
    // The zone is two hours ahead of UTC, so 16:07:09 becomes 14:07:09 with a Z suffix.
    const QDateTime local(QDate(2024, 3, 5), QTime(16, 7, 9), QTimeZone(2 * 3600));
    EXPECT_EQ(NPC::pdfDateString(local), QStringLiteral("D:20240305140709Z"));
}
