// Voice notes on the inserts controller: recorded from generated sound,
// placed on the current page, saved into the PDF and played back after
// reopening. The window's own test checks that its voice tool and a marker's
// menu reach the recorder and the player.
#include "editor/EditorContextMenus.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorDocumentSession.h"
#include "editor/EditorInsertsController.h"
#include "editor/EditorSaveController.h"
#include "editor/EditorToolActivation.h"
#include "editor/EditorViewController.h"
#include "editor/sheets/AudioPlayerViewController.h"
#include "editor/sheets/AudioRecorderViewController.h"
#include "model/AnnotationStorageService.h"
#include "model/AnnotationStore.h"
#include "model/AudioAnnotation.h"
#include "model/AudioStorageService.h"
#include "model/CommentAuthor.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "strings/Strings.h"

#include "editor/InsertTestFiles.h"
#include "editor/SessionPieces.h"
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
    // A tenth of a second is left out at each end, so what the codec does at the edges of a take
    // is not counted. Two bytes make one sample: two seconds at 22050 Hz give n = 44100, from =
    // 2205 and to = 41895. The input must be longer than 0.2 s, or there is no middle to measure.
    const qsizetype n = pcm.size() / 2, from = rate / 10, to = n - rate / 10;
    int crossings = 0;
    int16_t previous = 0;
    for (qsizetype i = from; i < to; ++i) {
        const int16_t v = qFromBigEndian<int16_t>(pcm.constData() + i * 2);
        // Zero counts as positive here, so a sample that lands exactly on the line cannot count as
        // two crossings.
        if ((previous < 0) != (v < 0))
            ++crossings;
        previous = v;
    }
    // A tone changes sign twice per cycle. At 440 Hz the 1.8 s middle of a two-second take has
    // about 1584 crossings, and 1584 / 2 / 1.8 gives 440 again.
    return crossings / 2.0 / (double(to - from) / rate);
}

// A letter page and a small landscape one.
QByteArray voiceNotePdf()
{
    test::PdfFixtureBuilder pdf;
    pdf.addPages(1, {612, 792});
    pdf.addPages(1, {400, 300});
    return pdf.build();
}

// The microphone gives a 440 Hz tone; playback goes to a fake whose state
// the test reads.
struct VoiceDevices {
    // Borrowed: the factory hands the owning pointer to its caller, so this one may be used only
    // while that input lives. It stays null until the factory has run, and each new recorder input
    // replaces it.
    test::GeneratedAudioInput* input = nullptr;
    // Shared with the fake player, so a test can still read the state after the player and its
    // sheet are gone.
    std::shared_ptr<test::FakePlaybackState> playback = std::make_shared<test::FakePlaybackState>();

    // Both factories capture this object's address, so it must not be moved or destroyed while the
    // controller can still call them.
    void equip(EditorInsertsController& inserts)
    {
        inserts.makeAudioInput = [this]() -> std::unique_ptr<AudioInput> {
            auto made = std::make_unique<test::GeneratedAudioInput>(PcmFormat{44100, 1}, 440);
            // The raw pointer has to be taken before the return, which moves ownership out of this
            // function.
            input = made.get();
            return made;
        };
        inserts.makeAudioPlayback = [this](const QString&) -> std::unique_ptr<AudioPlayback> {
            return std::make_unique<test::FakeAudioPlayback>(playback);
        };
    }

    // Records seconds of tone; the sheet is left showing the finished take.
    void record(AudioRecorderViewController& recorder, double seconds) const
    {
        // The input factory must have run by the end of this press, which the assertion checks. A
        // failing ASSERT returns from this helper only, so the calling test goes on.
        recorder.mainButtonPressed();
        ASSERT_NE(input, nullptr);
        // Sound is pushed in tenths of a second and the meter is ticked by hand, so no real time
        // has to pass: 1.5 s becomes 15 pushes and 0.2 s becomes 2.
        for (int i = 0; i < int(std::lround(seconds * 10)); ++i) {
            input->push(0.1);
            recorder.meterTick();
        }
        // The same button ends the take; without this second press the sheet would still be
        // recording.
        recorder.mainButtonPressed();
    }
};

std::vector<AudioAnnotation> voiceNotes(const AnnotationStore& store)
{
    // The notes are copied out, so a caller can keep using them after an undo or a delete has
    // changed the store.
    std::vector<AudioAnnotation> notes;
    for (const AnyAnnotation& a : store.annotations())
        if (const auto* note = a.as<AudioAnnotation>())
            notes.push_back(*note);
    return notes;
}

// Recordings still lying in the private temporary folder. The pattern has to match the names the
// recorder gives its takes, or the checks for an empty list would pass without proving anything.
QStringList takesLeft()
{
    return QDir(Paths::privateTemporaryRoot()).entryList({QStringLiteral("vexa_rec_*")}, QDir::Files);
}

// The file read again by a session of its own, as another window opens it.
struct ReopenedFile {
    // The order matters: the loader is built from the session and the page view, so both come
    // before it and outlive it.
    EditorDocumentSession session;
    PageView pageView;
    EditorDocumentLoader loader{session, pageView};
};

// The session, tool state, page view, loader and store come from the SessionPieces base, which is
// constructed before the members below that use them.
class EditorVoiceNoteTest : public ::testing::Test, public test::SessionPieces {
protected:
    // The view the sheets show over.
    QWidget host;
    // Takes the address of host, so host is declared first and destroyed later.
    EditorInsertsController inserts{session, toolState, &host, pageView};
    VoiceDevices devices;
    std::vector<EditorTool> toolsWanted;
    QString path;

    void SetUp() override
    {
        // Set before any note is made, so the question this key stands for counts as already
        // asked.
        Settings::shared().setBoolean(QString::fromLatin1(CommentAuthor::askedKey), true);
        // The request is only written down and no tool is changed, so a test sees exactly what the
        // controller asked for.
        QObject::connect(&inserts, &EditorInsertsController::toolWanted, &inserts,
                         [this](const EditorTool& tool) { toolsWanted.push_back(tool); });
        devices.equip(inserts);
        path = open(QStringLiteral("voice.pdf"), voiceNotePdf());
    }

    // Opens the recorder as the voice tool does and records seconds of tone.
    AudioRecorderViewController* recordTake(double seconds)
    {
        // EXPECT is used because ASSERT cannot return from a function with a result. A missing
        // sheet comes back as null and the caller has to check it.
        AudioRecorderViewController* recorder = inserts.presentVoiceRecorder();
        EXPECT_NE(recorder, nullptr);
        if (recorder)
            devices.record(*recorder, seconds);
        return recorder;
    }

    // A take of seconds added to the current page; the note it became.
    std::optional<AudioAnnotation> addTake(double seconds)
    {
        AudioRecorderViewController* recorder = recordTake(seconds);
        if (!recorder)
            return std::nullopt;
        // Events are run before the store is read, so that work posted while the sheet finishes is
        // done by then.
        recorder->addToPage();
        QCoreApplication::processEvents();
        const std::vector<AudioAnnotation> notes = voiceNotes(store());
        // Expects exactly one note in the whole store, so this helper suits only a document that
        // has no voice note yet.
        EXPECT_EQ(notes.size(), 1u);
        return notes.empty() ? std::nullopt : std::optional(notes.back());
    }
};

} // namespace

// Both pages are tried on the same document. The undo at the end of each round empties it again,
// which is why every round can expect exactly one note.
TEST_F(EditorVoiceNoteTest, aRecordedTakeLandsCentredOnTheCurrentPageAsOneUndoStep)
{
    // The marker is 40 by 40 and centred: (612 - 40) / 2 = 286 and (792 - 40) / 2 = 376 on the
    // letter page, (400 - 40) / 2 = 180 and (300 - 40) / 2 = 130 on the small one.
    const struct {
        int page;
        QRectF frame;
    } cases[] = {{0, QRectF(286, 376, 40, 40)}, {1, QRectF(180, 130, 40, 40)}};
    const AudioStorageService audio;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        pageView.navigator().goToPage(c.page);
        QCoreApplication::processEvents();
        AudioRecorderViewController* recorder = recordTake(1.5);
        ASSERT_NE(recorder, nullptr);
        // The path is copied while the recorder still has its take, because adding it to the page
        // moves the file and ends the sheet.
        const QString take = *recorder->tempURL();
        // Cleared here so that the single request expected below can only come from adding the
        // take, not from the round before.
        toolsWanted.clear();
        recorder->addToPage();
        QCoreApplication::processEvents();

        const std::vector<AudioAnnotation> notes = voiceNotes(store());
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
        EXPECT_EQ(store().selectedAnnotationID(), std::optional<QUuid>(note.id));
        ASSERT_EQ(toolsWanted.size(), 1u);
        EXPECT_EQ(toolsWanted.front().kind, EditorTool::Kind::select);

        // One undo must be enough; had the insert been recorded as several steps, the note could
        // still be there.
        store().undoManager().undo();
        EXPECT_TRUE(voiceNotes(store()).empty());
    }
    EXPECT_TRUE(takesLeft().isEmpty());
}

TEST_F(EditorVoiceNoteTest, cancellingOrATooShortTakeAddsNothingAndLeavesNoTake)
{
    // The short take is confirmed like a good one, so the refusal has to come from addToPage
    // itself. The cancelled one is long enough to be accepted and fails only because of the
    // cancel.
    for (const bool shortTake : {false, true}) {
        SCOPED_TRACE(shortTake ? "0.2 s take" : "cancelled");
        AudioRecorderViewController* recorder = recordTake(shortTake ? 0.2 : 1.0);
        ASSERT_NE(recorder, nullptr);
        if (shortTake)
            recorder->addToPage();
        else
            recorder->cancelOperation();
        QCoreApplication::processEvents();
        EXPECT_TRUE(store().annotations().empty());
        // An empty store alone would also fit a note that was added and removed again; the undo
        // stack shows that nothing was ever added.
        EXPECT_FALSE(store().undoManager().canUndo());
        EXPECT_TRUE(takesLeft().isEmpty());
    }
}

TEST_F(EditorVoiceNoteTest, aSavedVoiceNoteDecodesBackToItsToneAfterReopening)
{
    EditorSaveController save{session};
    // The save controller only asks for the load to be completed and the loader does it, so the
    // two are joined before saving.
    QObject::connect(&save, &EditorSaveController::completeLoadRequested, &loader, &EditorDocumentLoader::completeLoad);
    ASSERT_TRUE(addTake(2.0));
    ASSERT_TRUE(save.saveInPlaceAfterLoad());

    const AudioStorageService audio;
    // The sidecar round has to come first, since the second round deletes that file and must find
    // the note in the PDF itself.
    for (const bool withSidecar : {true, false}) {
        SCOPED_TRACE(withSidecar ? "from the sidecar" : "from the PDF alone");
        if (!withSidecar) {
            const AnnotationStorageService storage;
            // The removal must succeed, which also proves that the save had written a sidecar for
            // the first round to read.
            ASSERT_TRUE(QFile::remove(storage.sidecarPath(storage.documentKey(path))));
        }
        ReopenedFile reopened;
        test::openThroughLoader(reopened.loader, reopened.session, path);
        const std::vector<AudioAnnotation> notes = voiceNotes(*reopened.session.store);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NEAR(notes[0].duration, 2.0, 0.05);
        const QString file = audio.storageDirectory() + QLatin1Char('/') + notes[0].audioFileName;
        const auto pcm = AudioDecoder::decodeFirstTrack(file, {.sampleRate = 22050});
        ASSERT_TRUE(pcm && pcm->completed);
        // Two seconds of 16-bit mono at 22050 Hz are 88200 bytes. The slack of 0.08 s is 1764
        // samples.
        EXPECT_NEAR(double(pcm->samples.size()) / 2 / 22050, 2.0, 0.08);
        EXPECT_NEAR(voiceNoteToneFrequency(pcm->samples, 22050), 440, 5);
    }
    // The outside check runs only where qpdf is installed. Its exit code is 0 only when it reports
    // neither errors nor warnings.
    if (test::hasTool(QStringLiteral("qpdf"))) {
        const test::ToolRun check = test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    }
}

TEST_F(EditorVoiceNoteTest, aMarkerOpensItsPlayerWithDeleteOnlyWhenUnlocked)
{
    const std::optional<AudioAnnotation> note = addTake(1.0);
    ASSERT_TRUE(note);

    AudioAnnotation missing = *note;
    missing.audioFileName = QStringLiteral("gone.m4a");
    EXPECT_EQ(inserts.openAudioMarker(missing), nullptr);
    AudioAnnotation escaping = *note;
    // A name that climbs out of the folder to a file that is there.
    escaping.audioFileName = QDir(AudioStorageService().storageDirectory()).relativeFilePath(path);
    // Makes sure the name really climbs. The target is the open PDF, which exists, so a null
    // player cannot be explained by a missing file.
    ASSERT_TRUE(escaping.audioFileName.startsWith(QStringLiteral("../")));
    EXPECT_EQ(inserts.openAudioMarker(escaping), nullptr) << "only a bare name inside the folder";

    AudioAnnotation locked = *note;
    // Only this copy is locked; the note in the store stays as it was for the second half of the
    // test.
    locked.isLocked = true;
    AudioPlayerViewController* lockedPlayer = inserts.openAudioMarker(locked);
    ASSERT_NE(lockedPlayer, nullptr);
    EXPECT_FALSE(bool(lockedPlayer->onDelete));
    // Closed before the next one opens, so that the search under host below can find only the new
    // player.
    lockedPlayer->finish(DSSheetController::responseCancel);

    AudioPlayerViewController* player = inserts.openAudioMarker(*note);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(test::openSheetUnder<AudioPlayerViewController>(host), player);
    EXPECT_NEAR(player->totalDuration(), 1.0, 0.02);
    player->togglePlay();
    EXPECT_TRUE(devices.playback->playing);
    // Pressed while the sound is playing, so the test also shows that deleting stops playback. The
    // player is not touched after this, only the shared playback state.
    player->deletePressed();
    QCoreApplication::processEvents();
    EXPECT_TRUE(voiceNotes(store()).empty());
    EXPECT_FALSE(devices.playback->playing);
    store().undoManager().undo();
    EXPECT_EQ(voiceNotes(store()).size(), 1u) << "the delete is one undo step";
}

// The window: its voice tool opens the recorder, the take ends the tool, and
// the marker's menu opens the note's player.
TEST(EditorVoiceNoteWindowTest, theVoiceToolAndTheMarkersMenuReachTheRecorderAndThePlayer)
{
    // Declared first because the document is written under its root, and so that it is destroyed
    // after the window.
    test::TempEnvironment env;
    Settings::shared().setBoolean(QString::fromLatin1(CommentAuthor::askedKey), true);
    test::ShownEditor shown;
    shown.open(env.root() + QStringLiteral("/voice.pdf"), voiceNotePdf());
    EditorViewController& editor = *shown.editor;
    VoiceDevices devices;
    // Must come before the voice tool is chosen, so that the recorder it opens gets the generated
    // sound.
    devices.equip(editor.inserts());
    shown.pages()->navigator().goToPage(1);
    QCoreApplication::processEvents();

    // A drawing tool was in use; the voice tool opens its sheet over it.
    editor.activation().selectTool(EditorTool(EditorTool::Kind::pen));
    editor.activation().selectTool(EditorTool(EditorTool::Kind::audio));
    auto* recorder = test::openSheetUnder<AudioRecorderViewController>(editor);
    ASSERT_NE(recorder, nullptr);
    devices.record(*recorder, 1.0);
    recorder->addToPage();
    QCoreApplication::processEvents();
    const std::vector<AudioAnnotation> notes = voiceNotes(editor.store());
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].pageIndex, 1) << "the page shown";
    EXPECT_EQ(editor.activation().currentTool().kind, EditorTool::Kind::select) << "the take ended the pen";

    // The menu is asked for at the middle of the marker, on the marker's own page, as a click
    // there would do.
    const auto menu = editor.contextMenus().contextMenu(notes[0].bounds.center(), int(notes[0].pageIndex));
    ASSERT_TRUE(menu);
    QAction* play = nullptr;
    for (QAction* item : menu->actions())
        if (item->text() == Strings::ctxPlayRecording())
            play = item;
    ASSERT_NE(play, nullptr);
    play->trigger();
    auto* player = test::openSheetUnder<AudioPlayerViewController>(editor);
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(player->totalDuration(), 1.0, 0.02);
    player->cancelOperation();
}
