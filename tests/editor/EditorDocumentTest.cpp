// Opening, loading, saving and closing real PDF files through a document
// session, its loader and the save controller, built without the window.
#include "editor/EditorDocumentSession.h"
#include "editor/EditorSaveController.h"
#include "design/SignedSaveGate.h"
#include "model/RedactAnnotation.h"
#include "editor/EditorViewController.h"
#include "editor/EditorDocumentLoader.h"
#include "model/AnnotationStore.h"
#include "model/AttachmentStorageService.h"
#include "model/AudioAnnotation.h"
#include "model/AudioStorageService.h"
#include "model/FileAttachAnnotation.h"
#include "model/InkAnnotation.h"
#include "model/ShapeAnnotation.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "platform/ui/PageView.h"
#include "strings/Strings.h"

#include "editor/WindowEditMarks.h"
#include "support/FailingWrites.h"
#include "support/ScriptedSavePrompts.h"
#include "support/ExternalTools.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <QtEndian>

#include <cerrno>
#include <cmath>

using namespace davu;

namespace {

// A new base already carries the page and frame, so only the line from the top left to the bottom
// right corner and its look are filled in here.
ShapeAnnotation rectangle(int page, QRectF frame)
{
    ShapeAnnotation shape;
    // Assigning through the base reference replaces the base part alone, and the fields that
    // belong to the shape keep their defaults until they are set below.
    static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(page, frame);
    shape.startPoint = frame.topLeft();
    shape.endPoint = frame.bottomRight();
    shape.lineWidth = 2;
    shape.color = QStringLiteral("#FF0000");
    return shape;
}

// One stroke of three points; callers pass page 1 as the second page, which writeFixture's default
// of two pages provides.
InkAnnotation stroke(int page)
{
    InkAnnotation ink;
    ink.strokes = {{QPointF(100, 100), QPointF(150, 140), QPointF(200, 120)}};
    ink.lineWidth = 3;
    // The base comes last because its frame is computed from the strokes and the line width, which
    // must be in place by then.
    static_cast<AnnotationBase&>(ink) = AnnotationBase::fresh(page, InkAnnotation::strokeBounds(ink.strokes, ink.lineWidth));
    return ink;
}

// Half a second of a 440 Hz tone as a 16-bit mono WAV file.
QByteArray toneWav()
{
    const int rate = 22050;
    QByteArray samples;
    // Half of 22050 samples per second gives 11025 samples, each two bytes long, so the data part
    // is 22050 bytes.
    for (int i = 0; i < rate / 2; ++i) {
        // A peak of 8000 stays well inside the 16-bit limit of 32767, so the conversion to qint16
        // cannot overflow.
        const qint16 v = qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
        samples.append(reinterpret_cast<const char*>(&v), 2);
    }
    // WAV header numbers are little-endian whatever the host, hence the conversion before the raw
    // bytes are copied out.
    auto u32 = [](quint32 v) { v = qToLittleEndian(v); return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](quint16 v) { v = qToLittleEndian(v); return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size counts all that follows it: 36 bytes of header and the samples, here 36 +
    // 22050 = 22086. The format block is 16 bytes long and says PCM, one channel, 22050 samples
    // and 44100 bytes per second, 2 bytes per frame and 16 bits per sample.
    return "RIFF" + u32(36 + samples.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(rate) + u32(rate * 2)
        + u16(2) + u16(16) + "data" + u32(samples.size()) + samples;
}

// Runs qpdf's own check on the file and accepts only a normal exit with code 0. When output is
// given it receives what qpdf printed, so that a failed expectation can show the reason.
bool qpdfCheck(const QString& path, QString* output = nullptr)
{
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    // The wait has no time limit, and false comes back when the process could not be started, so a
    // missing qpdf counts as a failed check.
    if (!qpdf.waitForFinished(-1))
        return false;
    if (output)
        *output = QString::fromUtf8(qpdf.readAll());
    return qpdf.exitStatus() == QProcess::NormalExit && qpdf.exitCode() == 0;
}

// One opened document without the window: its session loaded by the loader,
// the page view showing it, and the save controller, with the edited state
// kept as the window keeps it. Several may be open on the same files at once
// (a save, then the file opened again), so they share the test's folders.
struct DocumentTestPieces {
    // The session and the page view stand before the loader and the save controller because those
    // two are built from them. Members are constructed in this order and destroyed in reverse, so
    // neither outlives what it was given.
    EditorDocumentSession session;
    PageView pageView;
    EditorDocumentLoader loader{session, pageView};
    EditorSaveController save{session};

    DocumentTestPieces()
    {
        // A file that cannot be read is never bound, as in the window.
        QObject::connect(&loader, &EditorDocumentLoader::fileUnreadable, &loader,
                         [this] { session.pdfFileURL.clear(); });
        // Both helpers run in the constructor, before a document is handed over, so what they set
        // up is in place during the load as well. The tests rely on that when they expect hasEdits
        // to be false after loading and true after an annotation is added.
        test::markStoreEditsAsTheWindowDoes(session, loader);
        test::answerSaveAsTheWindowDoes(session, loader, save);
    }

    // The reference leads into the session, so it may be used only as long as these pieces live.
    AnnotationStore& store() const { return *session.store; }
};

class EditorDocumentTest : public ::testing::Test {
protected:
    test::TempEnvironment env;
    // Initialised from env, which therefore has to be declared above it. The folder itself is made
    // in SetUp.
    QString folder = env.root() + QStringLiteral("/docs");
    QString password; // what the password prompt answers; empty: cancel
    // Counts prompts, not guesses: one prompt may try two passwords and still adds one.
    int passwordRequests = 0;

    void SetUp() override { QDir().mkpath(folder); }

    // Gives the path of a new PDF with the wanted number of pages. A failed write is reported but
    // does not stop the test, and the path is returned all the same.
    QString writeFixture(const QString& name, int pages = 2)
    {
        const QString path = folder + QLatin1Char('/') + name;
        test::PdfFixtureBuilder builder;
        builder.addPages(pages);
        EXPECT_TRUE(builder.writeTo(path));
        return path;
    }

    // Opened as the window controller opens a file: one that cannot be read
    // gives the loader no document.
    std::unique_ptr<DocumentTestPieces> openDocument(const QString& path)
    {
        // On the heap because the signal connections made in the constructor hold the address of
        // the pieces, which must stay the same when the result is returned.
        auto opened = std::make_unique<DocumentTestPieces>();
        // The prompt has to be in place before the load starts, since a locked file asks for its
        // password while it is being opened.
        opened->session.requestPassword =
            [this](const std::function<bool(const QString&)>& unlock) -> std::optional<QString> {
            ++passwordRequests;
            // A wrong guess goes first, so each prompt also covers a refused password followed by
            // another try. With the password left empty only the wrong one is tried, and the
            // prompt ends as cancelled.
            for (const QString& guess : {QStringLiteral("wrong"), password}) {
                if (!guess.isEmpty() && unlock(guess))
                    return guess;
            }
            return std::nullopt;
        };
        auto document = PdfDocument::openFile(path);
        opened->loader.setPendingDocument(document ? std::move(document).value() : PdfDocument());
        // The path is bound before the load, so that the fileUnreadable handler can clear it again
        // during the load. Set afterwards, it would bind a file that could not be read.
        opened->session.pdfFileURL = path;
        opened->loader.loadPendingDocument();
        // The load may finish after loadPendingDocument has returned, so the pieces are handed out
        // only once the loader reports that it is done.
        test::waitFor([&] { return opened->loader.isLoaded(); });
        return opened;
    }

    // A PDF whose annotations were saved natively (its sidecar removed).
    QString nativeFixture(const QString& name)
    {
        const QString path = writeFixture(name);
        auto opened = openDocument(path);
        // One annotation on each of the two pages. The tests that start from this fixture count on
        // exactly two native annotations.
        opened->store().addAnnotation(rectangle(0, QRectF(50, 60, 120, 80)));
        opened->store().addAnnotation(stroke(1));
        EXPECT_TRUE(opened->save.saveInPlaceAfterLoad());
        const auto& storage = *opened->session.storageService;
        // The key is taken after the save because a sidecar is found by what its file holds, and
        // the save has just changed that. A key from before would name another sidecar and leave
        // the real one in place.
        QFile::remove(storage.sidecarPath(storage.documentKey(path)));
        return path;
    }
};

} // namespace

// Each case prepares a file and perhaps a sidecar, opens it, and compares what was loaded and from
// where. It then adds an annotation to see that the file on disk is still the same, byte for byte.
TEST_F(EditorDocumentTest, LoadDecidesBetweenSidecarNativeAnnotationsAndBlank)
{
    enum class Setup { plain, native, sidecar, unreadableSidecar, notAPdf, locked };
    struct Case {
        const char* name;
        Setup setup;
        AnnotationSource source;
        int annotations;
        bool unreadableSidecar;
        // Whether the session is still bound to the path after the load; only the file that is no
        // PDF loses it.
        bool keepsFile;
    };
    const Case cases[] = {
        {"plain PDF", Setup::plain, AnnotationSource::native, 0, false, true},
        {"native annotations without sidecar", Setup::native, AnnotationSource::native, 2, false, true},
        {"sidecar wins over native annotations", Setup::sidecar, AnnotationSource::sidecar, 1, false, true},
        {"unreadable sidecar keeps the PDF's annotations", Setup::unreadableSidecar, AnnotationSource::native, 2, true,
         true},
        {"a file that is no PDF is never bound", Setup::notAPdf, AnnotationSource::native, 0, false, false},
        {"locked file loads locked", Setup::locked, AnnotationSource::native, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name becomes the file name, for example plain_PDF.pdf, so the cases do not
        // share a file.
        const QString name = QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')) + ".pdf";
        QString path;
        AnnotationStorageService storage;
        switch (c.setup) {
        case Setup::plain: path = writeFixture(name); break;
        case Setup::native: path = nativeFixture(name); break;
        case Setup::sidecar:
            path = nativeFixture(name);
            // The result is an error when there is one, so false means saved. The sidecar holds
            // one annotation and the PDF two, so a count of one can only come from the sidecar.
            ASSERT_FALSE(storage.saveAnnotations({rectangle(0, QRectF(5, 5, 10, 10))}, std::nullopt, path));
            break;
        case Setup::unreadableSidecar: {
            path = nativeFixture(name);
            QFile bad(storage.sidecarPath(storage.documentKey(path)));
            // nativeFixture has removed the sidecar, so the bad one is written anew at the path
            // where the loader will look, and its folder is made in case it is absent.
            QDir().mkpath(QFileInfo(bad).absolutePath());
            ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
            bad.write("{ not json");
            break;
        }
        case Setup::notAPdf: {
            path = folder + QLatin1Char('/') + name;
            // The file object ends with this block, which closes it and flushes its text before
            // the bytes are read back below.
            QFile junk(path);
            ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
            junk.write("this is not a PDF");
            break;
        }
        case Setup::locked: {
            const QString plain = writeFixture(QStringLiteral("plain-") + name);
            path = folder + QLatin1Char('/') + name;
            DAVU_REQUIRE_TOOLS("qpdf");
            // qpdf reads the plain fixture and writes the encrypted one under the case's name,
            // with the user password first and the owner password second. The fixture's password
            // stays empty here, so the prompt is cancelled and the document remains locked.
            const test::ToolRun qpdf = test::runTool(
                QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QStringLiteral("secret"), QStringLiteral("owner"),
                                         QStringLiteral("256"), QStringLiteral("--"), plain, path});
            ASSERT_EQ(qpdf.exitCode, 0) << "qpdf could not encrypt the fixture: " << qpdf.out.toStdString();
            break;
        }
        }
        // Taken before the document is opened, so that a write during the load would show in the
        // comparison further down.
        const QByteArray before = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        auto opened = openDocument(path);
        EXPECT_EQ(opened->loader.lastLoad().source, c.source);
        EXPECT_EQ(int(opened->store().annotations().size()), c.annotations);
        EXPECT_EQ(opened->loader.lastLoad().unreadableSidecar, c.unreadableSidecar);
        EXPECT_EQ(!opened->session.pdfFileURL.isEmpty(), c.keepsFile);
        EXPECT_FALSE(opened->session.hasEdits) << "loading never marks the document edited";
        // The page count is left out for the locked file. The file that is no PDF passes because
        // it shows one blank page.
        if (c.setup != Setup::locked) {
            EXPECT_GE(opened->session.pdfDocument.pageCount(), 1);
        }
        // Page 0 held the rectangle of nativeFixture, so an empty list shows that it was taken off
        // the page, even when the store was filled from the sidecar instead.
        if (c.setup == Setup::native || c.setup == Setup::sidecar) {
            // Managed annotations leave the pages so nothing is drawn twice.
            EXPECT_TRUE(opened->session.pdfDocument.page(0).annotations().isEmpty());
        }
        // Nothing is written by a load, and an unreadable file is not overwritten by a save.
        opened->store().addAnnotation(rectangle(0, QRectF(1, 1, 5, 5)));
        if (c.setup == Setup::notAPdf) {
            EXPECT_TRUE(opened->session.hasEdits);
            bool asked = false;
            // Without a path the save cannot go on. The prompt notes that it was called and
            // answers as if it had been cancelled, so the save below has to fail.
            test::scriptSavePrompts(opened->save).untitledSavePath = [&asked]() -> std::optional<QString> {
                asked = true;
                return std::nullopt;
            };
            EXPECT_FALSE(opened->save.saveInPlaceAfterLoad());
            EXPECT_TRUE(asked) << "an unbound document asks for a name";
        }
        QFile after(path);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), before);
        // Closed before the save below, which replaces this same file.
        after.close();
        if (c.setup == Setup::unreadableSidecar) {
            // The next save keeps every annotation: the PDF's two and the new one.
            EXPECT_TRUE(opened->save.saveInPlaceAfterLoad());
            // The temporary document lives to the end of the full expression, so its store is
            // still there when the count is read.
            EXPECT_EQ(openDocument(path)->store().annotations().size(), 3u);
        }
    }
}

TEST_F(EditorDocumentTest, SavingInPlaceReplacesTheFileKeepsItsPermissionsAndReopensEditable)
{
    const QString path = writeFixture(QStringLiteral("report.pdf"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // Read back instead of reusing the value set above, because the system may report more flags
    // than were given, such as those for the current user.
    const QFile::Permissions permissions = QFile::permissions(path);
    {
        auto opened = openDocument(path);
        opened->store().addAnnotation(rectangle(0, QRectF(40, 40, 100, 60)));
        opened->store().addAnnotation(stroke(1));
        EXPECT_TRUE(opened->session.hasEdits);
        // This call gives no result to check, so the cleared hasEdits on the next line is what
        // tells that the save succeeded.
        opened->save.saveCommandAfterLoad();
        EXPECT_FALSE(opened->session.hasEdits);
    }
    EXPECT_EQ(QFile::permissions(path), permissions);
    QString report;
    EXPECT_TRUE(qpdfCheck(path, &report)) << report.toStdString();
    // Hidden files are listed too, because a temporary file may have a name that starts with a
    // dot.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size() == 1) << "no temporary file stays behind";

    // Reopened with its sidecar, and again from the PDF's own annotations.
    for (bool withSidecar : {true, false}) {
        SCOPED_TRACE(withSidecar ? "sidecar" : "native");
        auto reopened = openDocument(path);
        if (!withSidecar) {
            // The reference belongs to the document opened above and is not used after that one is
            // replaced two lines below.
            const auto& storage = *reopened->session.storageService;
            ASSERT_TRUE(QFile::remove(storage.sidecarPath(storage.documentKey(path))));
            reopened = openDocument(path);
        }
        EXPECT_EQ(reopened->loader.lastLoad().source,
                  withSidecar ? AnnotationSource::sidecar : AnnotationSource::native);
        const auto& list = reopened->store().annotations();
        ASSERT_EQ(list.size(), 2u);
        EXPECT_TRUE(list[0].is<ShapeAnnotation>());
        EXPECT_TRUE(list[1].is<InkAnnotation>());
        EXPECT_EQ(list[1].pageIndex(), 1);
        // The tolerance accepts 37.5 to 42.5, which leaves room for bounds that shift by the line
        // width of 2 on the way through the PDF.
        EXPECT_NEAR(list[0].bounds().x(), 40, 2.5);
    }
}

// A save refused for lack of permission asks for another place and moves the session there when
// one is chosen. Another kind of failure shows an error and asks nothing.
TEST_F(EditorDocumentTest, PermissionFailureOffersAnotherPlaceAndAdoptsIt)
{
    struct Case {
        const char* name;
        bool chooseOther;
        bool refusedForPermission;
        bool saved;
    };
    const Case cases[] = {
        {"other place chosen", true, true, true},
        {"panel cancelled", false, true, false},
        {"other failure shows an error", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFixture(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')) + ".pdf");
        const QString other = folder + QStringLiteral("/copy-") + QFileInfo(path).fileName();
        auto opened = openDocument(path);
        opened->store().addAnnotation(rectangle(0, QRectF(40, 40, 100, 60)));
        EditorSaveController& save = opened->save;
        // The document's folder refuses the first file the save makes there;
        // the other place takes it.
        int made = 0;
        // Set up only after the fixture is written and opened, so that the first file made from
        // here on belongs to the save. For a make step the count is checked and then raised: the
        // first finds 0 and fails, the second finds 1 and passes. Other steps return 0 at once and
        // are not counted.
        test::FailingWrites refused([&made, &c](WriteFaults::Step step) {
            if (step != WriteFaults::Step::make || made++ > 0)
                return 0;
            return c.refusedForPermission ? EACCES : EIO;
        });
        QString askedIn;
        test::scriptSavePrompts(save).writableSavePath = [&](const QString& refused) -> std::optional<QString> {
            askedIn = refused;
            // An empty answer stands for a cancelled panel. In the case of the other failure this
            // prompt must not be reached, whatever the case would answer.
            return c.chooseOther ? std::optional<QString>(other) : std::nullopt;
        };
        QString shownError;
        test::scriptSavePrompts(save).failure = [&](const EditorSaveController::FailureAlert& alert) { shownError = alert.reason; };

        EXPECT_EQ(opened->save.saveInPlaceAfterLoad().ok(), c.saved);
        EXPECT_EQ(askedIn.isEmpty(), !c.refusedForPermission);
        EXPECT_EQ(opened->session.hasEdits, !c.saved);
        // The session moves to the other path only when the save there succeeded; otherwise it
        // stays bound to the first file with its edits still open.
        EXPECT_EQ(opened->session.pdfFileURL, c.saved ? other : path);
        EXPECT_EQ(QFileInfo::exists(other), c.saved);
        // Cancelling the panel shows no error either: the user has already been told of the
        // refusal by being asked.
        EXPECT_EQ(shownError.isEmpty(), c.refusedForPermission);
        if (c.saved) {
            EXPECT_TRUE(qpdfCheck(other));
            EXPECT_EQ(openDocument(other)->store().annotations().size(), 1u);
        }
    }
}

TEST_F(EditorDocumentTest, ClosingAnEditedDocumentSavesAndAFailedSaveKeepsItOpen)
{
    const QString path = writeFixture(QStringLiteral("close.pdf"));
    auto opened = openDocument(path);
    EXPECT_TRUE(opened->save.closeCheck()) << "nothing to save";

    opened->store().addAnnotation(rectangle(0, QRectF(40, 40, 100, 60)));
    // The failed save below is expected to raise this alert, so the answer does nothing.
    test::scriptSavePrompts(opened->save).failure = [](const EditorSaveController::FailureAlert&) {};
    {
        // The full disk lasts only for this block. Once it ends, the same closeCheck can write the
        // file and lets the document close.
        test::FailingWrites full(test::FailingWrites::at({WriteFaults::Step::write}, ENOSPC));
        EXPECT_FALSE(opened->save.closeCheck());
    }
    EXPECT_TRUE(opened->session.hasEdits);

    EXPECT_TRUE(opened->save.closeCheck());
    EXPECT_FALSE(opened->session.hasEdits);
    EXPECT_EQ(openDocument(path)->store().annotations().size(), 1u);
}

// Quitting never asks: an unedited document is left alone, an edited one is
// written, and a signed one not yet decided keeps its file and gets its
// sidecar alone; what its sidecar cannot keep (a password chosen) goes into
// a copy beside it.
TEST_F(EditorDocumentTest, QuittingSavesWithoutAsking)
{
    struct Case {
        const char* name;
        bool edited;
        bool passwordChosen;
        SignedSaveState signedState;
        bool fileWritten;
        // How many annotations are found when the file is opened again, whether they come from the
        // PDF or from its sidecar.
        size_t annotationsReopened;
        bool copyBeside;
    };
    const Case cases[] = {
        {"unedited", false, false, SignedSaveState::unsigned_, false, 0, false},
        {"edited", true, false, SignedSaveState::unsigned_, true, 1, false},
        {"edited, signed and undecided", true, false, SignedSaveState::undecided, false, 1, false},
        {"edited with a password chosen, signed and undecided", true, true, SignedSaveState::undecided, false, 1,
         true},
    };
    auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The index is raised here, so the page count below already sees the new value: quit0 gets
        // 2 pages, and quit3 gets 5.
        const QString name = QStringLiteral("quit%1").arg(index++);
        // Files of their own content: a sidecar is found by what its file holds.
        const QString path = writeFixture(name + QStringLiteral(".pdf"), index + 1);
        const QDir folder = QFileInfo(path).dir();
        // What is there before quitting. Names found later that are not in this list are the
        // copies the quit has made.
        const QStringList files = folder.entryList({name + QStringLiteral("*.pdf")}, QDir::Files);
        const QByteArray original = bytesOf(path);
        auto opened = openDocument(path);
        // The fixture carries no signature, so the state is set by hand after the load.
        opened->session.signedSaveState = c.signedState;
        if (c.edited)
            opened->store().addAnnotation(rectangle(0, QRectF(40, 40, 100, 60)));
        if (c.passwordChosen)
            opened->session.choosePassword(QStringLiteral("quit-secret"));
        bool asked = false;
        // Quitting must not reach this prompt. If it did, the flag would show it, and the answer
        // would cancel the save.
        test::scriptSavePrompts(opened->save).signedDecision = [&asked](bool) {
            asked = true;
            return SignedSaveGate::decisionCancel;
        };
        opened->save.saveOnQuit();
        EXPECT_FALSE(asked);
        EXPECT_EQ(bytesOf(path) != original, c.fileWritten);
        // For the signed cases the bytes of the file are unchanged, so the one annotation found
        // here has come from the sidecar.
        EXPECT_EQ(openDocument(path)->store().annotations().size(), c.annotationsReopened);
        QStringList copies = folder.entryList({name + QStringLiteral("*.pdf")}, QDir::Files);
        for (const QString& file : files)
            copies.removeAll(file);
        // An assertion that stops the test, because the first copy is taken from the list below
        // and an empty list has none.
        ASSERT_EQ(copies.size(), c.copyBeside ? 1 : 0) << copies.join(QStringLiteral(", ")).toStdString();
        if (c.copyBeside) {
            PdfResult<PdfDocument> copy = PdfDocument::openFile(folder.filePath(copies.front()));
            ASSERT_TRUE(copy.ok());
            EXPECT_TRUE(copy.value().isLocked()) << "the copy holds the password chosen";
            EXPECT_TRUE(copy.value().unlock(QStringLiteral("quit-secret")));
        }
    }
}

TEST_F(EditorDocumentTest, MediaExtensionsFromAPdfAreBareAndShort)
{
    // A bare word such as wav or x counts as the extension itself, directories before either kind
    // of slash are dropped, and letter case is kept. An empty name, one that ends in two dots and
    // a suffix of 16 letters give nothing.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"wav", QStringLiteral("wav")},     {"report.PDF", QStringLiteral("PDF")},
        {"../../etc/x", QStringLiteral("x")},      {"a/b.sh/..", std::nullopt},
        {"", std::nullopt},                 {"name.toolongextension", std::nullopt},
        {"..\\evil.exe", QStringLiteral("exe")},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(safeMediaExtension(QString::fromLatin1(input)), expected) << input;
}

TEST_F(EditorDocumentTest, VoiceNotesAndFilesComeBackFromTheSavedPdfWithoutItsSidecar)
{
    const QString path = writeFixture(QStringLiteral("media.pdf"));
    const AudioStorageService audio;
    const AttachmentStorageService files;
    QDir().mkpath(audio.storageDirectory());
    QDir().mkpath(files.storageDirectory());
    {
        // Both files are closed at the end of this block, so their content is complete on disk
        // before the save reads it.
        QFile wav(audio.storageDirectory() + QStringLiteral("/note.wav"));
        ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
        wav.write(toneWav());
        QFile text(files.storageDirectory() + QStringLiteral("/stored.txt"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("minutes of the meeting");
    }
    {
        auto opened = openDocument(path);
        AudioAnnotation note;
        static_cast<AnnotationBase&>(note) = AnnotationBase::fresh(0, QRectF(100, 200, 40, 40));
        note.audioFileName = QStringLiteral("note.wav");
        // Half a second, the length of the tone that toneWav makes.
        note.duration = 0.5;
        FileAttachAnnotation attachment;
        static_cast<AnnotationBase&>(attachment) = AnnotationBase::fresh(1, QRectF(300, 400, 46, 54));
        attachment.fileName = QStringLiteral("stored.txt");
        attachment.displayName = QStringLiteral("minutes.txt");
        // The text written to stored.txt above is 22 bytes long.
        attachment.fileSize = 22;
        opened->store().addAnnotation(note);
        opened->store().addAnnotation(attachment);
        ASSERT_TRUE(opened->save.saveInPlaceAfterLoad());
        const auto& storage = *opened->session.storageService;
        // Without the sidecar, the note and the file can only come back from what the save put
        // into the PDF itself.
        ASSERT_TRUE(QFile::remove(storage.sidecarPath(storage.documentKey(path))));
    }
    EXPECT_TRUE(qpdfCheck(path));
    auto reopened = openDocument(path);
    // One voice note and one attached file.
    EXPECT_EQ(reopened->loader.lastLoad().recoveredMedia, 2);
    const AudioAnnotation* note = nullptr;
    const FileAttachAnnotation* attachment = nullptr;
    for (const AnyAnnotation& model : reopened->store().annotations()) {
        // Keeps the first match of each kind; as gives null for a model of another kind. The
        // pointers lead into the store, so it must not change while they are in use.
        note = note ? note : model.as<AudioAnnotation>();
        attachment = attachment ? attachment : model.as<FileAttachAnnotation>();
    }
    ASSERT_NE(note, nullptr);
    ASSERT_NE(attachment, nullptr);
    // The first note.wav is still in the storage folder, so only a different name shows that the
    // sound was taken out of the PDF.
    EXPECT_NE(note->audioFileName, QStringLiteral("note.wav")) << "recovered media get new names";
    EXPECT_TRUE(QFileInfo::exists(audio.storageDirectory() + QLatin1Char('/') + note->audioFileName));
    EXPECT_EQ(note->pageIndex, 0);
    // The stored name is new but keeps its extension, while the name shown to the user comes back
    // unchanged.
    EXPECT_TRUE(attachment->fileName.endsWith(QStringLiteral(".txt")));
    EXPECT_EQ(attachment->displayName, QStringLiteral("minutes.txt"));
    EXPECT_EQ(attachment->pageIndex, 1);
    QFile recovered(files.storageDirectory() + QLatin1Char('/') + attachment->fileName);
    ASSERT_TRUE(recovered.open(QIODevice::ReadOnly));
    EXPECT_EQ(recovered.readAll(), QByteArray("minutes of the meeting"));
}

TEST_F(EditorDocumentTest, LockedDocumentsAskForTheirPasswordAndKeepItWhenSaved)
{
    const QString plain = writeFixture(QStringLiteral("plain.pdf"));
    for (bool knowsPassword : {false, true}) {
        SCOPED_TRACE(knowsPassword ? "password given" : "prompt cancelled");
        const QString path = folder + (knowsPassword ? QStringLiteral("/open.pdf") : QStringLiteral("/shut.pdf"));
        DAVU_REQUIRE_TOOLS("qpdf");
        // The user password opens the file, and the owner password governs the permissions, here
        // neither printing nor changing.
        const test::ToolRun qpdf = test::runTool(
            QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QStringLiteral("secret"), QStringLiteral("owner"),
                                     QStringLiteral("256"), QStringLiteral("--print=none"),
                                     QStringLiteral("--modify=none"), QStringLiteral("--"), plain, path});
        ASSERT_EQ(qpdf.exitCode, 0) << "qpdf could not encrypt the fixture: " << qpdf.out.toStdString();
        // The protection as qpdf reports it, opened as the owner.
        const auto protection = [&path] {
            return test::runTool(QStringLiteral("qpdf"),
                                 {QStringLiteral("--show-encryption"), QStringLiteral("--password=owner"), path})
                .out;
        };
        // Taken before the document is opened, so that the protection after the save can be
        // compared with it.
        const QByteArray protectedAs = protection();
        password = knowsPassword ? QStringLiteral("secret") : QString();
        passwordRequests = 0;
        auto opened = openDocument(path);
        // One prompt in both passes, although the wrong password is tried first and the right one
        // may follow in the same prompt.
        EXPECT_EQ(passwordRequests, 1);
        EXPECT_EQ(opened->session.pdfDocument.isLocked(), !knowsPassword);
        EXPECT_EQ(opened->session.currentUserPassword.has_value(), knowsPassword);

        opened->store().addAnnotation(rectangle(0, QRectF(40, 40, 100, 60)));
        QString shown;
        test::scriptSavePrompts(opened->save).failure = [&](const EditorSaveController::FailureAlert& alert) {
            shown = alert.reason;
        };
        EXPECT_EQ(opened->save.saveInPlaceAfterLoad().ok(), knowsPassword) << "a locked document is never written";
        if (!knowsPassword) {
            EXPECT_EQ(shown, Strings::saveErrLocked()) << "the user is told why";
            // Nothing was written for the cancelled prompt, so the checks on the saved file do not
            // apply.
            continue;
        }
        // Opened without a session, so no prompt supplies the password and the state of the file
        // itself shows.
        auto raw = PdfDocument::openFile(path);
        ASSERT_TRUE(raw.ok());
        EXPECT_TRUE(raw.value().isLocked()) << "the saved file still needs its password";
        // Same permissions, same owner password: a save changes no protection.
        EXPECT_EQ(protection(), protectedAs);
        // Makes sure qpdf really reported the restrictions; two equal but empty reports would also
        // pass the comparison above.
        EXPECT_TRUE(protectedAs.contains("print high resolution: not allowed")) << protectedAs.constData();
        auto reopened = openDocument(path);
        EXPECT_FALSE(reopened->session.pdfDocument.isLocked());
        EXPECT_EQ(reopened->store().annotations().size(), 1u);
    }
}

// Each answer to the question about a signed file decides three things: whether the caller may go
// on, which file the session is bound to, and whether the question is settled for later saves.
TEST_F(EditorDocumentTest, SignedDocumentsAskOnceAndACopyLeavesTheSignedFileAlone)
{
    struct Case {
        const char* name;
        int decision;
        bool closing;
        bool goesOn;
        bool toCopy;
        bool discarded;
    };
    const Case cases[] = {
        {"save anyway", SignedSaveGate::decisionSaveAnyway, false, true, false, false},
        {"save a copy", SignedSaveGate::decisionSaveCopy, false, true, true, false},
        {"cancel", SignedSaveGate::decisionCancel, false, false, false, false},
        {"do not save, when closing", SignedSaveGate::decisionDiscard, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFixture(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')) + ".pdf");
        QFile signedFile(path);
        ASSERT_TRUE(signedFile.open(QIODevice::ReadOnly));
        const QByteArray signedBytes = signedFile.readAll();
        signedFile.close();
        const QString copy = folder + QStringLiteral("/copy-") + QFileInfo(path).fileName();

        auto opened = openDocument(path);
        // The file is an ordinary fixture, so the undecided state is set by hand to bring up the
        // question.
        opened->session.signedSaveState = SignedSaveState::undecided;
        EditorSaveController& save = opened->save;
        int asked = 0;
        bool offeredDiscard = false;
        test::scriptSavePrompts(save).signedDecision = [&](bool allowDiscard) {
            ++asked;
            offeredDiscard = allowDiscard;
            return c.decision;
        };
        test::scriptSavePrompts(save).copyPath = [&](const QString&) -> std::optional<QString> { return copy; };
        QString toast;
        QObject::connect(&save, &EditorSaveController::noticeRequested, [&](const QString& message) { toast = message; });
        bool discarded = false;

        // A discard handler is passed only when closing. An empty one means that discarding is not
        // offered, which the prompt sees as allowDiscard being false.
        const bool goesOn = save.confirmSignedSave(c.closing ? std::function<void()>([&] { discarded = true; })
                                                             : std::function<void()>());
        // Discarding counts as not going on: the handler has run, and the caller must not save
        // afterwards.
        EXPECT_EQ(goesOn, c.goesOn);
        EXPECT_EQ(offeredDiscard, c.closing);
        EXPECT_EQ(discarded, c.discarded);
        EXPECT_EQ(opened->session.pdfFileURL, c.toCopy ? copy : path);
        EXPECT_EQ(QFileInfo::exists(copy), c.toCopy);
        EXPECT_EQ(toast.isEmpty(), !c.toCopy);
        // Cancelling and discarding leave the state undecided, so a later save would ask again.
        EXPECT_EQ(opened->session.signedSaveState, c.goesOn ? SignedSaveState::allowed : SignedSaveState::undecided);
        if (c.goesOn) {
            // Never asked again in this editor; a save goes to the copy.
            opened->store().addAnnotation(rectangle(0, QRectF(40, 40, 100, 60)));
            EXPECT_TRUE(opened->save.saveInPlaceAfterLoad());
            EXPECT_EQ(asked, 1);
            QFile original(path);
            ASSERT_TRUE(original.open(QIODevice::ReadOnly));
            // After a copy was chosen the first file still has its old bytes, so both sides are
            // true. After save anyway the annotation has changed it, and both are false.
            EXPECT_EQ(original.readAll() == signedBytes, c.toCopy) << "the signed file changes only on save anyway";
        }
    }
}

TEST_F(EditorDocumentTest, RedactionMarksAreAppliedOrDiscardedBeforeSaving)
{
    using Choice = EditorSaveController::RedactionChoice;
    struct Case {
        const char* name;
        Choice choice;
        bool saved;
        // Each case starts with two, the rectangle and the mark. Applying or discarding removes
        // the mark and leaves one; cancelling keeps both.
        size_t annotationsAfter; // in the store, and in the reopened file when saved
    };
    const Case cases[] = {
        {"apply", Choice::apply, true, 1},
        {"discard", Choice::discard, true, 1},
        {"cancel", Choice::cancel, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFixture(QString::fromLatin1(c.name) + QStringLiteral("-redact.pdf"));
        auto opened = openDocument(path);
        RedactAnnotation mark;
        static_cast<AnnotationBase&>(mark) = AnnotationBase::fresh(0, QRectF(60, 600, 200, 40));
        mark.isLocked = true; // discarding removes locked marks too
        // The rectangle lies far from the marked area, y 60 to 140 against 600 to 640, so applying
        // the redaction does not touch it and one annotation is left.
        opened->store().addAnnotation(rectangle(0, QRectF(50, 60, 120, 80)));
        opened->store().addAnnotation(AnyAnnotation(mark));
        EditorSaveController& save = opened->save;
        int asked = 0;
        test::scriptSavePrompts(save).redactionChoice = [&] {
            ++asked;
            return c.choice;
        };
        // No case here should fail to save, and cancelling is not a failure, so any alert fails
        // the test and shows its text.
        test::scriptSavePrompts(save).failure = [](const EditorSaveController::FailureAlert& alert) {
            ADD_FAILURE() << alert.message.toStdString() << " " << alert.reason.toStdString();
        };

        save.saveCommand();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(opened->session.hasEdits, !c.saved);
        EXPECT_EQ(opened->store().annotations().size(), c.annotationsAfter);
        if (c.saved) {
            EXPECT_TRUE(qpdfCheck(path));
            auto reopened = openDocument(path);
            ASSERT_EQ(reopened->store().annotations().size(), 1u);
            EXPECT_FALSE(reopened->store().annotations().front().is<RedactAnnotation>());
            EXPECT_EQ(reopened->session.pdfDocument.pageCount(), 2);
        }
    }
}

// Burning redactions in replaces the document under the view, page for page:
// the reader stays where they were instead of jumping to page 1.
TEST_F(EditorDocumentTest, ApplyingRedactionsKeepsTheViewWhereItWas)
{
    // Eight pages leave enough below the page used here for the view to scroll well away from the
    // top.
    const QString path = writeFixture(QStringLiteral("long.pdf"), 8);
    auto editor = std::make_unique<EditorViewController>();
    auto opened = PdfDocument::openFile(path);
    ASSERT_TRUE(opened.ok());
    editor->loader().setPendingDocument(std::move(opened).value());
    editor->setPdfFileURL(path);
    editor->loader().loadPendingDocument();
    test::waitFor([&] { return editor->loader().isLoaded(); });
    // The view needs a size and has to be shown before a scroll position means anything; the
    // pending events are then processed so that the layout is done.
    editor->resize(900, 700);
    editor->show();
    QApplication::processEvents();
    PageView* view = editor->pageView();
    view->navigator().goToPage(5);
    QApplication::processEvents();
    const QPointF before = view->scrollOrigin();
    // Were the view still at the top, a jump back to the first page would go unnoticed and the
    // comparison below would prove nothing.
    ASSERT_GT(before.y(), 0);
    // The same file opened a second time stands in for the flattened result: another document
    // object with the same pages.
    auto copy = PdfDocument::openFile(path);
    ASSERT_TRUE(copy.ok());
    editor->installFlattenedDocument(copy.value());
    QApplication::processEvents();
    // Read only after the events are processed, so that a jump made late by the new layout would
    // be caught as well.
    EXPECT_NEAR(view->scrollOrigin().y(), before.y(), 1);
    EXPECT_EQ(view->currentPage(), std::optional<int>(5));
}
