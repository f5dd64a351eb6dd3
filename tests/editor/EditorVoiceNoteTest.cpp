// Voice notes through the editor: recorded from generated sound, placed on
// the current page, saved into the PDF and played back after reopening.
#include "editor/EditorContextMenus.h"
#include "editor/EditorViewController.h"
#include "editor/EditorToolActivation.h"
#include "editor/EditorSaveController.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorInsertsController.h"
#include "editor/sheets/AudioPlayerViewController.h"
#include "editor/sheets/AudioRecorderViewController.h"
#include "model/AnnotationStore.h"
#include "model/AudioAnnotation.h"
#include "model/AudioStorageService.h"
#include "model/CommentAuthor.h"
#include "model/AnnotationStorageService.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "strings/Strings.h"

#include "editor/ShownEditor.h"
#include "support/ExternalTools.h"
#include "support/FakeAudioPlayback.h"
#include "support/GeneratedAudioInput.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace davu;

namespace {

// Half the sign changes per second of the middle of big-endian PCM.
double voiceNoteToneFrequency(const QByteArray& pcm, int rate)
{
    const qsizetype n = pcm.size() / 2, from = rate / 10, to = n - rate / 10;
    int crossings = 0;
    int16_t previous = 0;
    for (qsizetype i = from; i < to; ++i) {
        const int16_t v = qFromBigEndian<int16_t>(pcm.constData() + i * 2);
        if ((previous < 0) != (v < 0))
            ++crossings;
        previous = v;
    }
    return crossings / 2.0 / (double(to - from) / rate);
}

class EditorVoiceNoteTest : public ::testing::Test, public test::ShownEditor {
protected:
    test::TempEnvironment env;
    test::GeneratedAudioInput* input = nullptr;
    std::shared_ptr<test::FakePlaybackState> playback = std::make_shared<test::FakePlaybackState>();
    QString path;

    void SetUp() override
    {
        Settings::shared().setBoolean(QString::fromLatin1(CommentAuthor::askedKey), true);
        test::PdfFixtureBuilder pdf;
        pdf.addPages(1, {612, 792});
        pdf.addPages(1, {400, 300});
        path = env.root() + QStringLiteral("/voice.pdf");
        open(path, pdf.build());
        equip(*editor);
    }

    void equip(EditorViewController& e)
    {
        e.inserts().makeAudioInput = [this]() -> std::unique_ptr<AudioInput> {
            auto made = std::make_unique<test::GeneratedAudioInput>(PcmFormat{44100, 1}, 440);
            input = made.get();
            return made;
        };
        e.inserts().makeAudioPlayback = [this](const QString&) -> std::unique_ptr<AudioPlayback> {
            return std::make_unique<test::FakeAudioPlayback>(playback);
        };
    }

    AudioRecorderViewController* openRecorder() const
    {
        AudioRecorderViewController* found = nullptr;
        for (QObject* child : editor->findChildren<QObject*>()) {
            auto* sheet = dynamic_cast<AudioRecorderViewController*>(child);
            if (sheet && !sheet->finishedResponse())
                found = sheet;
        }
        return found;
    }

    // Chooses the voice tool and records seconds of tone; the sheet is left
    // showing the finished take.
    AudioRecorderViewController* recordThroughTool(double seconds)
    {
        editor->activation().selectTool(EditorTool(EditorTool::Kind::audio));
        AudioRecorderViewController* recorder = openRecorder();
        EXPECT_NE(recorder, nullptr);
        if (!recorder)
            return nullptr;
        recorder->mainButtonPressed();
        for (int i = 0; i < int(std::lround(seconds * 10)); ++i) {
            input->push(0.1);
            recorder->meterTick();
        }
        recorder->mainButtonPressed();
        return recorder;
    }

    std::vector<AudioAnnotation> voiceNotes(const EditorViewController& e) const
    {
        std::vector<AudioAnnotation> notes;
        for (const AnyAnnotation& a : e.store().annotations())
            if (const auto* note = a.as<AudioAnnotation>())
                notes.push_back(*note);
        return notes;
    }

    std::unique_ptr<EditorViewController> reopen() const
    {
        auto reopened = std::make_unique<EditorViewController>();
        auto opened = PdfDocument::openFile(path);
        EXPECT_TRUE(opened.ok());
        reopened->loader().setPendingDocument(std::move(opened).value());
        reopened->setPdfFileURL(path);
        reopened->loader().loadPendingDocument();
        EXPECT_TRUE(QTest::qWaitFor([&] { return reopened->loader().isLoaded(); }, 10000));
        return reopened;
    }

    QStringList takesLeft() const
    {
        return QDir(Paths::privateTemporaryRoot()).entryList({QStringLiteral("vexa_rec_*")}, QDir::Files);
    }
};

} // namespace

TEST_F(EditorVoiceNoteTest, aRecordedTakeLandsCentredOnTheCurrentPageAsOneUndoStep)
{
    const struct {
        int page;
        QRectF frame;
    } cases[] = {{0, QRectF(286, 376, 40, 40)}, {1, QRectF(180, 130, 40, 40)}};
    const AudioStorageService audio;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        pages()->navigator().goToPage(c.page);
        QCoreApplication::processEvents();
        AudioRecorderViewController* recorder = recordThroughTool(1.5);
        ASSERT_NE(recorder, nullptr);
        const QString take = *recorder->tempURL();
        recorder->addToPage();
        QCoreApplication::processEvents();

        const std::vector<AudioAnnotation> notes = voiceNotes(*editor);
        ASSERT_EQ(notes.size(), 1u);
        const AudioAnnotation& note = notes.back();
        EXPECT_EQ(note.pageIndex, c.page);
        EXPECT_EQ(note.bounds, c.frame);
        EXPECT_EQ(note.color, QStringLiteral("#5E5CE6"));
        EXPECT_EQ(note.opacity, 1);
        EXPECT_NEAR(note.duration, 1.5, 0.02);
        EXPECT_TRUE(note.audioFileName.endsWith(QStringLiteral(".m4a")));
        EXPECT_NE(note.audioFileName, note.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".m4a"))
            << "the file is named apart from the note";
        EXPECT_TRUE(QFileInfo::exists(audio.storageDirectory() + QLatin1Char('/') + note.audioFileName));
        EXPECT_FALSE(QFileInfo::exists(take)) << "the take moved into the voice-note folder";
        EXPECT_EQ(editor->store().selectedAnnotationID(), std::optional<QUuid>(note.id));
        EXPECT_EQ(editor->activation().currentTool().kind, EditorTool::Kind::select);

        editor->store().undoManager().undo();
        EXPECT_TRUE(voiceNotes(*editor).empty());
    }
    EXPECT_TRUE(takesLeft().isEmpty());
}

TEST_F(EditorVoiceNoteTest, cancellingOrATooShortTakeAddsNothingAndLeavesNoTake)
{
    for (const bool shortTake : {false, true}) {
        SCOPED_TRACE(shortTake ? "0.2 s take" : "cancelled");
        AudioRecorderViewController* recorder = recordThroughTool(shortTake ? 0.2 : 1.0);
        ASSERT_NE(recorder, nullptr);
        if (shortTake)
            recorder->addToPage();
        else
            recorder->cancelOperation();
        QCoreApplication::processEvents();
        EXPECT_TRUE(editor->store().annotations().empty());
        EXPECT_FALSE(editor->store().undoManager().canUndo());
        EXPECT_TRUE(takesLeft().isEmpty());
    }
}

TEST_F(EditorVoiceNoteTest, aSavedVoiceNoteDecodesBackToItsToneAfterReopening)
{
    AudioRecorderViewController* recorder = recordThroughTool(2.0);
    ASSERT_NE(recorder, nullptr);
    recorder->addToPage();
    QCoreApplication::processEvents();
    ASSERT_EQ(voiceNotes(*editor).size(), 1u);
    ASSERT_TRUE(editor->saveController().saveInPlaceAfterLoad());
    editor.reset();

    const AudioStorageService audio;
    for (const bool withSidecar : {true, false}) {
        SCOPED_TRACE(withSidecar ? "from the sidecar" : "from the PDF alone");
        if (!withSidecar) {
            const AnnotationStorageService storage;
            ASSERT_TRUE(QFile::remove(storage.sidecarPath(storage.documentKey(path))));
        }
        auto reopened = reopen();
        const std::vector<AudioAnnotation> notes = voiceNotes(*reopened);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NEAR(notes[0].duration, 2.0, 0.05);
        const QString file = audio.storageDirectory() + QLatin1Char('/') + notes[0].audioFileName;
        const auto pcm = AudioDecoder::decodeFirstTrack(file, {.sampleRate = 22050});
        ASSERT_TRUE(pcm && pcm->completed);
        EXPECT_NEAR(double(pcm->samples.size()) / 2 / 22050, 2.0, 0.08);
        EXPECT_NEAR(voiceNoteToneFrequency(pcm->samples, 22050), 440, 5);
    }
    if (test::hasTool(QStringLiteral("qpdf"))) {
        const test::ToolRun check = test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    }
}

TEST_F(EditorVoiceNoteTest, theMarkerOpensItsPlayerWithDeleteOnlyWhenUnlocked)
{
    AudioRecorderViewController* recorder = recordThroughTool(1.0);
    ASSERT_NE(recorder, nullptr);
    recorder->addToPage();
    QCoreApplication::processEvents();
    AudioAnnotation note = voiceNotes(*editor).at(0);

    AudioAnnotation missing = note;
    missing.audioFileName = QStringLiteral("gone.m4a");
    EXPECT_EQ(editor->inserts().openAudioMarker(missing), nullptr);
    AudioAnnotation escaping = note;
    escaping.audioFileName = QStringLiteral("../voice.pdf");
    EXPECT_EQ(editor->inserts().openAudioMarker(escaping), nullptr) << "only a bare name inside the folder";

    AudioAnnotation locked = note;
    locked.isLocked = true;
    AudioPlayerViewController* lockedPlayer = editor->inserts().openAudioMarker(locked);
    ASSERT_NE(lockedPlayer, nullptr);
    EXPECT_FALSE(bool(lockedPlayer->onDelete));
    lockedPlayer->finish(DSSheetController::responseCancel);

    // The marker's context menu opens the same player.
    const auto menu = editor->contextMenus().contextMenu(note.bounds.center(), int(note.pageIndex));
    ASSERT_TRUE(menu);
    QAction* play = nullptr;
    for (QAction* item : menu->actions())
        if (item->text() == Strings::ctxPlayRecording())
            play = item;
    ASSERT_NE(play, nullptr);
    play->trigger();
    AudioPlayerViewController* player = nullptr;
    for (QObject* child : editor->findChildren<QObject*>()) {
        auto* sheet = dynamic_cast<AudioPlayerViewController*>(child);
        if (sheet && !sheet->finishedResponse())
            player = sheet;
    }
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(player->totalDuration(), 1.0, 0.02);
    player->togglePlay();
    EXPECT_TRUE(playback->playing);
    player->deletePressed();
    QCoreApplication::processEvents();
    EXPECT_TRUE(voiceNotes(*editor).empty());
    EXPECT_FALSE(playback->playing);
    editor->store().undoManager().undo();
    EXPECT_EQ(voiceNotes(*editor).size(), 1u) << "the delete is one undo step";
}
