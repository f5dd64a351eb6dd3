// What the user reads when a save, a copy, applying redactions or printing
// fails, and what is left on disk afterwards: the save controller on one
// editor's pieces, its alerts recorded.
#include "editor/EditorSaveController.h"
#include "editor/EditorSaveDialogs.h"
#include "design/SignedSaveGate.h"
#include "model/AnnotationStore.h"
#include "model/RedactAnnotation.h"
#include "model/ShapeAnnotation.h"
#include "strings/Strings.h"

#include "SavePieces.h"
#include "interchange/SaveErrorText.h"
#include "support/FailingWrites.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

using namespace davu;

namespace {

using Alert = EditorSaveController::FailureAlert;

// Gives a red two-point rectangle whose drag points are the frame's corners: a frame of (40, 40,
// 100, 60) starts at (40, 40) and ends at (140, 100).
ShapeAnnotation drawnRectangle(int page, QRectF frame)
{
    ShapeAnnotation shape;
    // Assigning through the base reference replaces only the AnnotationBase part, so the fields
    // ShapeAnnotation adds keep their defaults until they are set below.
    static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(page, frame);
    shape.startPoint = frame.topLeft();
    shape.endPoint = frame.bottomRight();
    shape.lineWidth = 2;
    shape.color = QStringLiteral("#FF0000");
    return shape;
}

// A file that cannot be opened reads as empty, just like an empty file, so a comparison with an
// earlier read means something only if that read found bytes.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Files written by this process stop growing at `bytes` for as long as it
// lives; writes beyond fail with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // The signal is ignored before the limit drops, because its default action ends the
        // process and no write may meet the limit while that action is in force.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_saved;
        // Only the soft limit is lowered. The hard limit stays as it was, so an unprivileged
        // process can raise the soft one again in the destructor.
        limited.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    // Undone in reverse order: the limit goes back first, while the signal is still ignored, and
    // the former handler returns only once writes can grow again.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    // False when the system refused the lower limit; the caller must then skip its checks, since
    // writes would not be cut off.
    bool active() const { return m_active; }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
    bool m_active = false;
};

class EditorSaveFailureTest : public ::testing::Test {
protected:
    // Must stay declared above the folder, whose initializer calls env.root(): members are
    // initialized in the order they are declared.
    test::TempEnvironment env;
    QString folder = env.root() + QStringLiteral("/docs");

    void SetUp() override { QDir().mkpath(folder); }

    QString writeFixture(const QString& name, QSizeF pageSize = {612, 792})
    {
        const QString path = folder + QLatin1Char('/') + name;
        test::PdfFixtureBuilder builder;
        builder.addPages(2, pageSize);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(builder.writeTo(path));
        return path;
    }

    // A fresh file opened and changed (marked edited, as the window marks a
    // change of the store), its failure alerts recorded.
    std::unique_ptr<test::SavePieces> edited(const QString& path, std::vector<Alert>& alerts)
    {
        auto pieces = std::make_unique<test::SavePieces>();
        pieces->open(path);
        pieces->store().addAnnotation(drawnRectangle(0, QRectF(40, 40, 100, 60)));
        pieces->session.hasEdits = true;
        // The callback holds a reference to the caller's vector, so the vector must outlive the
        // pieces. The tests declare it first, and it is therefore destroyed last.
        pieces->prompts.failure = [&alerts](const Alert& alert) { alerts.push_back(alert); };
        return pieces;
    }

    // Hidden files are listed too, so a temporary file with a leading dot shows up as something
    // left behind.
    QStringList folderEntries() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace

// A save that fails on its way to the disk (the failures answered where the
// one write path makes its calls) reaches the alert under "Could not save
// the document." with its reason's catalog text, which names the system's
// cause where the file system refused the write (a full or read-only disk),
// and the cause in the details; the file on disk stays as it was, nothing
// is left beside it and the document stays edited.
TEST_F(EditorSaveFailureTest, EachFailureReachesTheAlertAndTheFileStaysAsItWas)
{
    using Step = WriteFaults::Step;
    using Faults = test::FailingWrites;
    // How a row makes its save fail: by answering steps of the write path with an errno, by taking
    // the document out of the session, or by a real size limit that the kernel enforces.
    enum class Stage { faults, noDocument, fileSizeLimit };
    const auto cause = [](int error) {
        return Strings::format(Strings::saveErrWriteCauseFormat(), QString::fromLocal8Bit(std::strerror(error)));
    };
    // Where names are needed, the document is written elsewhere first (in
    // one write: it is small), then copied in beside its file: that disk
    // fills as the copy goes in.
    const auto fullAfterOneWrite = [] {
        // The count sits behind a shared pointer so that copies of this answer go on counting
        // together, and so that the lambda can change it without being mutable. The first write
        // makes it 1 and gets 0; the second makes it 2 and gets ENOSPC. Other steps stop at the
        // first operand and are not counted.
        return [writes = std::make_shared<int>(0)](Step step) {
            return step == Step::write && ++*writes > 1 ? ENOSPC : 0;
        };
    };
    struct Case {
        const char* name;
        Stage stage;
        WriteFaults::Answer faults;
        SaveErrorReason reason;
        QString text;
        const char* detail; // a part of what the alert's details say
    };
    // Several rows share the reason WriteFailed, and the two EIO rows even share their text. There
    // the detail tells them apart: "Input/output error" for the sync, "cannot replace the file"
    // for the rename.
    const Case cases[] = {
        {"the disk fills while the file is written", Stage::faults, Faults::at({Step::write}, ENOSPC),
         SaveErrorReason::WriteFailed, cause(ENOSPC), "No space left on device"},
        {"the disk fills while a copy is written in where names are needed", Stage::faults,
         Faults::namedOnly(fullAfterOneWrite()), SaveErrorReason::WriteFailed, cause(ENOSPC),
         "No space left on device"},
        {"the disk fails as the file is put on it", Stage::faults, Faults::at({Step::sync}, EIO),
         SaveErrorReason::WriteFailed, cause(EIO), "Input/output error"},
        {"the new file cannot replace the old one", Stage::faults, Faults::at({Step::rename}, EIO),
         SaveErrorReason::WriteFailed, cause(EIO), "cannot replace the file"},
        {"the folder refuses the file, and the other place too", Stage::faults, Faults::at({Step::make}, EACCES),
         SaveErrorReason::PermissionDenied, Strings::saveErrPermission(), "Permission denied"},
        {"no unnamed files here and the data folder is full", Stage::faults,
         Faults::namedOnly(Faults::at({Step::record}, ENOSPC)), SaveErrorReason::WriteFailed, cause(ENOSPC),
         "save's record"},
        {"no unnamed files here and the data folder is read-only", Stage::faults,
         Faults::namedOnly(Faults::at({Step::record}, EROFS)), SaveErrorReason::WriteFailed, cause(EROFS),
         "Read-only file system"},
        {"no document to write",
         Stage::noDocument,
         {},
         SaveErrorReason::EncodeFailed,
         Strings::saveErrEncode(),
         "no document"},
        {"the disk fills while the document is written",
         Stage::fileSizeLimit,
         {},
         SaveErrorReason::WriteFailed,
         cause(EFBIG),
         "write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a file named after it, such as no_document_to_write.pdf, so a row's name
        // must not contain a slash. The folder is not emptied between rows, and the files of
        // earlier rows stay in it.
        const QString path = writeFixture(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')) + ".pdf");
        const QByteArray original = readAll(path);
        std::vector<Alert> alerts;
        // The file is written, opened and edited before any fault is set, so that only the save
        // itself meets the failure.
        auto pieces = edited(path, alerts);
        EditorSaveController& save = pieces->save;
        EditorDocumentSession& session = pieces->session;
        // Offers a second place when the folder refuses the file. In the EACCES row the fault is
        // still set when that place is tried, so the save ends as PermissionDenied; a prompt
        // without an answer would end it as Cancelled.
        pieces->prompts.writableSavePath = [this](const QString&) -> std::optional<QString> {
            return folder + QStringLiteral("/elsewhere.pdf");
        };
        // Both live outside the switch so that they last through the save. They also undo
        // themselves if the test returns early, as the skip below does.
        std::optional<test::FailingWrites> faults;
        std::optional<FileSizeLimit> limit;
        switch (c.stage) {
        case Stage::faults:
            faults.emplace(c.faults);
            break;
        case Stage::noDocument:
            session.pdfDocument = PdfDocument();
            break;
        case Stage::fileSizeLimit:
            limit.emplace(512);
            if (!limit->active())
                GTEST_SKIP() << "file size limits cannot be set here";
            break;
        }

        const SaveStatus saved = save.saveInPlace();
        // Lifted before the checks: the size limit holds for the whole process and would also cut
        // off test output that is being written to a file.
        faults.reset();
        limit.reset();

        // The checks that follow read the error and the first alert, so this one and the count of
        // alerts must stop the test when they fail.
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error().reason, c.reason);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, Strings::saveFailed());
        EXPECT_EQ(alerts[0].reason, c.text);
        // In an alert, cause is the SaveErrorReason value, while reason is the text shown to the
        // user.
        EXPECT_EQ(alerts[0].cause, c.reason);
        EXPECT_TRUE(alerts[0].detail.contains(QString::fromLatin1(c.detail))) << alerts[0].detail.toStdString();
        EXPECT_EQ(readAll(path), original) << "the file on disk is untouched";
        EXPECT_TRUE(session.hasEdits);
        EXPECT_EQ(session.pdfFileURL, path);
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/elsewhere.pdf")));
        // Judged by the form of the name, because fixtures of earlier rows are here too: a leading
        // dot or an ending other than .pdf marks a leftover.
        for (const QString& name : folderEntries())
            EXPECT_TRUE(name.endsWith(QStringLiteral(".pdf")) && !name.startsWith(QLatin1Char('.')))
                << "left behind: " << name.toStdString();
    }
}

// Each reason has its own catalog text (a cancelled save has none).
TEST(EditorSaveErrorText, EachReasonHasItsCatalogText)
{
    // The table holds functions, so each text is fetched when it is compared. WriteFailed alone
    // gives the general text; the version that names the system's cause is checked in the test
    // above.
    const std::pair<SaveErrorReason, const QString& (*)()> texts[] = {
        {SaveErrorReason::WriteFailed, &Strings::toolsErrWrite},
        {SaveErrorReason::PermissionDenied, &Strings::saveErrPermission},
        {SaveErrorReason::DocumentLocked, &Strings::saveErrLocked},
        {SaveErrorReason::EncodeFailed, &Strings::saveErrEncode},
        {SaveErrorReason::VerificationFailed, &Strings::saveErrVerify},
        {SaveErrorReason::EncryptionFailed, &Strings::saveErrEncrypt},
        {SaveErrorReason::MediaFailed, &Strings::saveErrMedia},
    };
    for (const auto& [reason, text] : texts)
        EXPECT_EQ(saveErrorText(reason), text()) << int(reason);
    EXPECT_TRUE(saveErrorText(SaveErrorReason::Cancelled).isEmpty());
}

// Flows the user stopped show nothing; a later save still works.
TEST_F(EditorSaveFailureTest, CancelledSavesShowNothing)
{
    const QString path = writeFixture(QStringLiteral("cancelled.pdf"));
    std::vector<Alert> alerts;
    auto pieces = edited(path, alerts);
    EditorSaveController& save = pieces->save;
    // No path stands for a user who gives up when asked for another place. The same EACCES that
    // raises an alert when a path is offered then counts as Cancelled.
    pieces->prompts.writableSavePath = [](const QString&) -> std::optional<QString> { return std::nullopt; };
    {
        // The fault lasts only for this block, so the save after it meets a working disk and
        // clears the edited mark.
        test::FailingWrites refused(test::FailingWrites::at({WriteFaults::Step::make}, EACCES));
        SaveStatus saved = save.saveInPlace();
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error().reason, SaveErrorReason::Cancelled);
    }
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(pieces->session.hasEdits);
    EXPECT_TRUE(save.saveInPlace().ok());
    EXPECT_FALSE(pieces->session.hasEdits);
}

// The other flows of the save controller carry their own failure text with
// the reason: the copy of a signed file, applying redactions, printing.
TEST_F(EditorSaveFailureTest, CopiesRedactionsAndPrintingSayWhyTheyFailed)
{
    {
        SCOPED_TRACE("copy of a signed file");
        const QString path = writeFixture(QStringLiteral("signed.pdf"));
        const QByteArray original = readAll(path);
        std::vector<Alert> alerts;
        auto pieces = edited(path, alerts);
        // An undecided signed file makes the save ask first. The answer below turns it into a
        // copy, which is why the alert expected is the one for a failed copy and not for a failed
        // save.
        pieces->session.signedSaveState = SignedSaveState::undecided;
        EditorSaveController& save = pieces->save;
        pieces->prompts.signedDecision = [](bool) { return SignedSaveGate::decisionSaveCopy; };
        pieces->prompts.copyPath = [this](const QString&) -> std::optional<QString> {
            return folder + QStringLiteral("/copy.pdf");
        };
        {
            test::FailingWrites full(test::FailingWrites::at({WriteFaults::Step::write}, ENOSPC));
            EXPECT_FALSE(save.saveInPlace().ok());
        }
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, Strings::saveAsCopyFailed());
        EXPECT_EQ(alerts[0].reason,
                  Strings::format(Strings::saveErrWriteCauseFormat(), QString::fromLocal8Bit(std::strerror(ENOSPC))));
        EXPECT_TRUE(alerts[0].detail.contains(QStringLiteral("No space left on device")))
            << alerts[0].detail.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/copy.pdf")));
        EXPECT_EQ(readAll(path), original);
        // A failed copy settles nothing: the session still counts the signed file as undecided.
        EXPECT_EQ(pieces->session.signedSaveState, SignedSaveState::undecided);
    }
    {
        SCOPED_TRACE("redactions on a page too small to flatten");
        const QString path = writeFixture(QStringLiteral("tiny.pdf"), QSizeF(1, 1));
        const QByteArray original = readAll(path);
        std::vector<Alert> alerts;
        auto pieces = edited(path, alerts);
        RedactAnnotation mark;
        static_cast<AnnotationBase&>(mark) = AnnotationBase::fresh(0, QRectF(0, 0, 1, 1));
        pieces->store().addAnnotation(AnyAnnotation(mark));
        pieces->prompts.redactionChoice = [] { return EditorSaveController::RedactionChoice::apply; };
        // The returned status is not looked at; the alert, the file and the store show how it
        // ended.
        pieces->save.saveCommand();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, Strings::redactFailTitle());
        EXPECT_EQ(alerts[0].reason, Strings::saveErrEncode());
        EXPECT_EQ(readAll(path), original);
        // Two are the rectangle that edited() drew and the redaction mark added here.
        EXPECT_EQ(pieces->store().annotations().size(), 2u) << "the marks stay";
        EXPECT_TRUE(pieces->session.hasEdits);
    }
    {
        SCOPED_TRACE("printing a document that could not be exported or opened");
        const QString path = writeFixture(QStringLiteral("print.pdf"));
        std::vector<Alert> alerts;
        auto pieces = edited(path, alerts);
        pieces->session.pdfDocument = PdfDocument();
        // This flow is judged by the status it returns; the recorded alerts are not checked.
        const SaveStatus printed = pieces->save.printDocument(nullptr);
        ASSERT_FALSE(printed.ok());
        EXPECT_EQ(printed.error().reason, SaveErrorReason::EncodeFailed);
    }
}

TEST(EditorSaveQuestionTest, RedactionQuestionShowsItsButtonTitlesAsWritten)
{
    // "Save & Apply" must not lose its "&" to a mnemonic.
    test::TempEnvironment env;
    QWidget host;
    EditorSaveDialogs dialogs(&host);
    QStringList shown;
    // Queued before the question opens, because askRedactionChoice blocks until the box closes.
    // The box's own event loop runs this callback, which reads the buttons and then dismisses it.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // iconText gives the title as a user sees it, with mnemonic marks removed: "Save && Apply"
        // comes out as "Save & Apply", while a single "&" would vanish and the check below would
        // fail.
        for (QAbstractButton* button : box->buttons())
            shown << QAction(button->text()).iconText();
        box->reject();
    });
    EXPECT_EQ(dialogs.askRedactionChoice(), EditorSaveController::RedactionChoice::cancel);
    EXPECT_TRUE(shown.contains(Strings::redactSaveApply())) << shown.join(u", ").toStdString();
}
