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

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

using namespace davu;

namespace {

using Alert = EditorSaveController::FailureAlert;

ShapeAnnotation drawnRectangle(int page, QRectF frame)
{
    ShapeAnnotation shape;
    static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(page, frame);
    shape.startPoint = frame.topLeft();
    shape.endPoint = frame.bottomRight();
    shape.lineWidth = 2;
    shape.color = QStringLiteral("#FF0000");
    return shape;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

FileError fileError(int systemError, const char* description)
{
    FileError error;
    error.code = QFileDevice::WriteError;
    error.systemError = systemError;
    error.description = QString::fromLatin1(description);
    return error;
}

// Files written by this process stop growing at `bytes` for as long as it
// lives; writes beyond fail with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    bool active() const { return m_active; }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
    bool m_active = false;
};

class EditorSaveFailureTest : public ::testing::Test {
protected:
    test::TempEnvironment env;
    QString folder = env.root() + QStringLiteral("/docs");

    void SetUp() override { QDir().mkpath(folder); }

    QString writeFixture(const QString& name, QSizeF pageSize = {612, 792})
    {
        const QString path = folder + QLatin1Char('/') + name;
        test::PdfFixtureBuilder builder;
        builder.addPages(2, pageSize);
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
        pieces->prompts.failure = [&alerts](const Alert& alert) { alerts.push_back(alert); };
        return pieces;
    }

    QStringList folderEntries() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace

// Every reason a save can fail for reaches the alert as its catalog text
// under "Could not save the document."; the file on disk stays as it was and
// the document stays edited.
TEST_F(EditorSaveFailureTest, EachReasonReachesTheAlertAndTheFileStaysAsItWas)
{
    enum class Stage { export_, write, writeAgain, exportLimit, writeLimit };
    struct Case {
        const char* name;
        Stage stage;
        SaveErrorReason reason;
        const QString& (*text)();
    };
    const Case cases[] = {
        {"write failed while exporting", Stage::export_, SaveErrorReason::WriteFailed, &Strings::toolsErrWrite},
        {"permission denied while exporting", Stage::export_, SaveErrorReason::PermissionDenied,
         &Strings::saveErrPermission},
        {"document locked", Stage::export_, SaveErrorReason::DocumentLocked, &Strings::saveErrLocked},
        {"encoding failed", Stage::export_, SaveErrorReason::EncodeFailed, &Strings::saveErrEncode},
        {"verification failed", Stage::export_, SaveErrorReason::VerificationFailed, &Strings::saveErrVerify},
        {"encryption failed", Stage::export_, SaveErrorReason::EncryptionFailed, &Strings::saveErrEncrypt},
        {"media failed", Stage::export_, SaveErrorReason::MediaFailed, &Strings::saveErrMedia},
        {"the final write fails", Stage::write, SaveErrorReason::WriteFailed, &Strings::toolsErrWrite},
        {"the other place is refused too", Stage::writeAgain, SaveErrorReason::PermissionDenied,
         &Strings::saveErrPermission},
        {"the disk fills while exporting", Stage::exportLimit, SaveErrorReason::WriteFailed, &Strings::toolsErrWrite},
        {"the disk fills while replacing the file", Stage::writeLimit, SaveErrorReason::WriteFailed,
         &Strings::toolsErrWrite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFixture(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')) + ".pdf");
        const QByteArray original = readAll(path);
        std::vector<Alert> alerts;
        auto pieces = edited(path, alerts);
        EditorSaveController& save = pieces->save;
        EditorDocumentSession& session = pieces->session;
        std::unique_ptr<FileSizeLimit> limit;
        switch (c.stage) {
        case Stage::export_:
            save.exportBytes = [&c](bool) {
                return SaveResult<QByteArray>::failure({c.reason, QStringLiteral("detail of the failure")});
            };
            break;
        case Stage::write:
            save.writeFile = [](const QString&, const QByteArray&) {
                return Status<FileError>::failure(fileError(EIO, "input/output error"));
            };
            break;
        case Stage::writeAgain:
            save.writeFile = [](const QString&, const QByteArray&) {
                return Status<FileError>::failure(fileError(EACCES, "permission denied"));
            };
            pieces->prompts.writableSavePath = [this](const QString&) -> std::optional<QString> {
                return folder + QStringLiteral("/elsewhere.pdf");
            };
            break;
        case Stage::exportLimit:
            limit = std::make_unique<FileSizeLimit>(512);
            break;
        case Stage::writeLimit:
            // The bytes are made in full; only replacing the file runs out.
            save.exportBytes = [&](bool recordSidecar) {
                SaveResult<QByteArray> bytes = session.exportPDFData(recordSidecar);
                if (bytes)
                    limit = std::make_unique<FileSizeLimit>(rlim_t(bytes.value().size() / 2));
                return bytes;
            };
            break;
        }
        if (limit && !limit->active())
            GTEST_SKIP() << "file size limits cannot be set here";

        const SaveStatus saved = save.saveInPlace();
        limit.reset();

        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error().reason, c.reason);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, Strings::saveFailed());
        EXPECT_EQ(alerts[0].reason, c.text());
        EXPECT_EQ(alerts[0].cause, c.reason);
        if (c.stage == Stage::export_) {
            EXPECT_EQ(alerts[0].detail, QStringLiteral("detail of the failure"));
        }
        EXPECT_EQ(readAll(path), original) << "the file on disk is untouched";
        EXPECT_TRUE(session.hasEdits);
        EXPECT_EQ(session.pdfFileURL, path);
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/elsewhere.pdf")));
        for (const QString& name : folderEntries())
            EXPECT_TRUE(name.endsWith(QStringLiteral(".pdf"))) << "left behind: " << name.toStdString();
    }
}

// Flows the user stopped show nothing; a later save still works.
TEST_F(EditorSaveFailureTest, CancelledSavesShowNothing)
{
    const QString path = writeFixture(QStringLiteral("cancelled.pdf"));
    std::vector<Alert> alerts;
    auto pieces = edited(path, alerts);
    EditorSaveController& save = pieces->save;
    save.writeFile = [](const QString&, const QByteArray&) {
        return Status<FileError>::failure(fileError(EACCES, "permission denied"));
    };
    pieces->prompts.writableSavePath = [](const QString&) -> std::optional<QString> { return std::nullopt; };
    SaveStatus saved = save.saveInPlace();
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().reason, SaveErrorReason::Cancelled);

    save.exportBytes = [](bool) {
        return SaveResult<QByteArray>::failure({SaveErrorReason::Cancelled, {}});
    };
    EXPECT_FALSE(save.saveInPlace().ok());
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(pieces->session.hasEdits);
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
        pieces->session.signedSaveState = SignedSaveState::undecided;
        EditorSaveController& save = pieces->save;
        pieces->prompts.signedDecision = [](bool) { return SignedSaveGate::decisionSaveCopy; };
        pieces->prompts.copyPath = [this](const QString&) -> std::optional<QString> {
            return folder + QStringLiteral("/copy.pdf");
        };
        save.writeFile = [](const QString&, const QByteArray&) {
            return Status<FileError>::failure(fileError(ENOSPC, "no space left on device"));
        };
        EXPECT_FALSE(save.saveInPlace().ok());
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, Strings::saveAsCopyFailed());
        EXPECT_EQ(alerts[0].reason, Strings::toolsErrWrite());
        EXPECT_EQ(alerts[0].detail, QStringLiteral("no space left on device"));
        EXPECT_EQ(readAll(path), original);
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
        pieces->save.saveCommand();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, Strings::redactFailTitle());
        EXPECT_EQ(alerts[0].reason, Strings::saveErrEncode());
        EXPECT_EQ(readAll(path), original);
        EXPECT_EQ(pieces->store().annotations().size(), 2u) << "the marks stay";
        EXPECT_TRUE(pieces->session.hasEdits);
    }
    {
        SCOPED_TRACE("printing a document that could not be exported or opened");
        const QString path = writeFixture(QStringLiteral("print.pdf"));
        std::vector<Alert> alerts;
        auto pieces = edited(path, alerts);
        pieces->save.exportBytes = [](bool) {
            return SaveResult<QByteArray>::failure({SaveErrorReason::EncodeFailed, QStringLiteral("engine")});
        };
        pieces->session.pdfDocument = PdfDocument();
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
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons())
            shown << QAction(button->text()).iconText();
        box->reject();
    });
    EXPECT_EQ(dialogs.askRedactionChoice(), EditorSaveController::RedactionChoice::cancel);
    EXPECT_TRUE(shown.contains(Strings::redactSaveApply())) << shown.join(u", ").toStdString();
}
