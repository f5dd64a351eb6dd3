// The recorder sheet driven with generated sound: its states and what each
// shows, the takes it keeps or deletes, and listening back.
#include "design/DSButton.h"
#include "design/DSLabel.h"
#include "editor/sheets/AudioRecorderViewController.h"
#include "editor/sheets/AudioRecordingBadge.h"
#include "editor/sheets/DSCircleButton.h"
#include "editor/sheets/VoiceColors.h"
#include "editor/sheets/WaveformView.h"
#include "strings/Strings.h"

#include "support/FakeAudioPlayback.h"
#include "support/GeneratedAudioInput.h"
#include "support/TempEnvironment.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace davu;
using St = AudioRecorderViewController::St;
using Glyph = DSCircleButton::Glyph;

namespace {

// Drives the sheet with generated sound and a fake player. Both factories capture `this` and read
// `device` and `playbackOpens` when called, so a test can change them between presses, but the rig
// must not be moved. `sheet` is declared last and so is destroyed first, while the environment and
// the playback state still exist.
struct RecorderRig {
    test::TempEnvironment env;
    // What the next press of record finds: a device, one that will not start, or none.
    enum class Device { working, refusing, missing } device = Device::working;
    // Borrowed: the sheet owns the input, so this is valid only as long as the sheet keeps that
    // object. It stays null until a press of record finds a device.
    test::GeneratedAudioInput* input = nullptr; // the running take's
    std::shared_ptr<test::FakePlaybackState> playback = std::make_shared<test::FakePlaybackState>();
    bool playbackOpens = true;
    std::vector<std::pair<QString, double>> done;
    std::unique_ptr<AudioRecorderViewController> sheet;

    RecorderRig()
    {
        sheet = std::make_unique<AudioRecorderViewController>(
            nullptr,
            [this]() -> std::unique_ptr<AudioInput> {
                // Returns before `input` is touched, so a missing device leaves the pointer as it
                // was.
                if (device == Device::missing)
                    return nullptr;
                auto made = std::make_unique<test::GeneratedAudioInput>();
                if (device == Device::refusing)
                    made->startError = QStringLiteral("device busy");
                // Taken before the return, since ownership leaves with `made`.
                input = made.get();
                return made;
            },
            [this](const QString&) -> std::unique_ptr<AudioPlayback> {
                ++playback->opened;
                if (!playbackOpens)
                    return nullptr;
                return std::make_unique<test::FakeAudioPlayback>(playback);
            });
        sheet->onDone = [this](const QString& path, double seconds) { done.emplace_back(path, seconds); };
        sheet->view();
    }

    // Records `seconds` of tone with the meter ticking ten times a second.
    void record(double seconds)
    {
        // Rounding keeps a product that lands just under a whole number from losing a tick; 1.2 s
        // gives 12 rounds. A device must already have been made, as `input` is used unchecked.
        for (int i = 0; i < int(std::lround(seconds * 10)); ++i) {
            // Sound goes in before the tick so that the meter has something new to read. Calling
            // this while paused is allowed, and is how the tests show that such sound is not
            // counted.
            input->push(0.1);
            sheet->meterTick();
        }
    }
};

} // namespace

TEST(VoiceRecorderSheet, eachStateShowsItsControlsAndTexts)
{
    RecorderRig rig;
    AudioRecorderViewController& s = *rig.sheet;
    struct Step {
        const char* name;
        std::function<void()> act;
        St state;
        bool badge;
        bool recordRow;
        bool pauseShown;
        Glyph pauseGlyph;
        Glyph mainGlyph;
        bool review; // review row and Record Again
        bool canAdd;
        QString subtitle;
        QString clock;
        std::optional<QString> status;
    };
    const QString idleHint = Strings::audioHintPressToRecord();
    // One walk over a single sheet: each step starts from the state the previous one left, so the
    // order matters and a step cannot be moved or dropped alone. The clock shows it: 1.2 s
    // recorded reads 0:01, the 2.0 s pushed while paused add nothing, and 1.0 s more makes 2.2 s,
    // read as 0:02. The record step also proves that the earlier error text goes away.
    const std::vector<Step> steps = {
        {"fresh", [] {}, St::idle, false, true, false, Glyph::pause, Glyph::record, false, false, idleHint,
         "0:00", std::nullopt},
        {"no input device", [&] { rig.device = RecorderRig::Device::missing; s.mainButtonPressed(); }, St::idle,
         false, true, false, Glyph::pause, Glyph::record, false, false, idleHint, "0:00",
         Strings::audioNoMicrophone()},
        {"a device that will not start",
         [&] { rig.device = RecorderRig::Device::refusing; s.mainButtonPressed(); }, St::idle, false, true, false,
         Glyph::pause, Glyph::record, false, false, idleHint, "0:00", QStringLiteral("Couldn't record: device busy")},
        {"record", [&] { rig.device = RecorderRig::Device::working; s.mainButtonPressed(); rig.record(1.2); },
         St::recording, true, true, true, Glyph::pause, Glyph::stop, false, false, Strings::audioHintStop(), "0:01",
         std::nullopt},
        {"pause", [&] { s.togglePause(); rig.record(2.0); }, St::paused, true, true, true, Glyph::record,
         Glyph::stop, false, false, Strings::audioHintPaused(), "0:01", std::nullopt},
        {"resume", [&] { s.togglePause(); rig.record(1.0); }, St::recording, true, true, true, Glyph::pause,
         Glyph::stop, false, false, Strings::audioHintStop(), "0:02", std::nullopt},
        {"stop", [&] { s.mainButtonPressed(); }, St::recorded, false, false, false, Glyph::pause, Glyph::stop,
         true, true, QStringLiteral("Recorded 0:02"), "0:02", std::nullopt},
        {"record pressed again does nothing", [&] { s.mainButtonPressed(); }, St::recorded, false, false, false,
         Glyph::pause, Glyph::stop, true, true, QStringLiteral("Recorded 0:02"), "0:02", std::nullopt},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(s.state(), step.state);
        EXPECT_EQ(s.badge()->isVisibleTo(s.view()), step.badge);
        EXPECT_EQ(s.recordRow()->isVisibleTo(s.view()), step.recordRow);
        EXPECT_EQ(s.pauseButton()->isVisibleTo(s.view()), step.pauseShown);
        // Glyphs are compared only while their button shows; in the other rows of the table the
        // value is a filler.
        if (step.pauseShown) {
            EXPECT_EQ(s.pauseButton()->glyph(), step.pauseGlyph);
        }
        if (step.recordRow) {
            EXPECT_EQ(s.mainButton()->glyph(), step.mainGlyph);
        }
        EXPECT_EQ(s.reviewRow()->isVisibleTo(s.view()), step.review);
        EXPECT_EQ(s.againButton()->isVisibleTo(s.view()), step.review);
        EXPECT_EQ(s.saveButton()->isEnabled(), step.canAdd);
        EXPECT_EQ(s.subtitle(), std::optional<QString>(step.subtitle));
        EXPECT_EQ(s.timerLabel()->text(), step.clock);
        // A step without a status text demands that the label is hidden, not merely empty.
        EXPECT_EQ(s.statusLabel()->isVisibleTo(s.view()), step.status.has_value());
        if (step.status) {
            EXPECT_EQ(s.statusLabel()->text(), *step.status);
        }
        if (step.state == St::paused) {
            EXPECT_EQ(s.badge()->label()->text(), Strings::audioPausedBadge());
            EXPECT_EQ(s.badge()->dotAlpha(), 0.4);
            EXPECT_EQ(s.pauseButton()->toolTip(), Strings::audioResume());
        }
        // Only a take that started leaves a file.
        EXPECT_EQ(s.tempURL().has_value(), step.state != St::idle);
    }

    // Paused time is left out; the meter added ten levels a second while live.
    EXPECT_NEAR(s.duration(), 2.2, 0.02);
    // 12 ticks before the pause and 10 after it; the 20 ticks during the pause leave no level.
    EXPECT_EQ(s.levels().size(), 22u);
    // After stopping, the 22 levels are stretched to 46 bars, so the view's levels are no longer
    // the sheet's own list.
    EXPECT_EQ(s.wave()->levels().size(), 46u) << "the take's shape over the whole row";
    EXPECT_EQ(s.wave()->progress(), std::optional<double>(0.0));
    EXPECT_EQ(s.wave()->tint(), DSPalette::accent());
    EXPECT_GT(s.levels().front(), 0.8) << "a half-scale tone reads loud";

    // Copied before the sheet finishes, so that the path can be compared with what `onDone`
    // receives and the file looked up afterwards.
    const QString take = *s.tempURL();
    s.addToPage();
    ASSERT_EQ(rig.done.size(), 1u);
    EXPECT_EQ(rig.done[0].first, take);
    EXPECT_NEAR(rig.done[0].second, 2.2, 0.02);
    EXPECT_EQ(s.finishedResponse(), std::optional<int>(DSSheetController::responseOK));
    EXPECT_TRUE(QFileInfo::exists(take)) << "the take now belongs to the caller";
    EXPECT_TRUE(QFileInfo(take).fileName().startsWith(QStringLiteral("vexa_rec_")));
    EXPECT_FALSE(s.timerRunning());
}

TEST(VoiceRecorderSheet, takesThatAreNotAddedAreDeleted)
{
    // Every way of ending here must report a cancel and leave no file, even `addToPage()`, which
    // treats the 0.2 s take as too short to keep. A take of 1.0 s is accepted in the last test of
    // this file, so the limit lies between the two.
    const struct {
        const char* name;
        double seconds;
        bool stopFirst;
        std::function<void(AudioRecorderViewController&)> end;
    } cases[] = {
        {"cancel while recording", 1.0, false, [](auto& s) { s.finish(DSSheetController::responseCancel); }},
        {"escape while paused", 1.0, false,
         [](auto& s) {
             s.togglePause();
             s.cancelOperation();
         }},
        {"cancel after stopping", 1.0, true, [](auto& s) { s.finish(DSSheetController::responseCancel); }},
        {"a take of 0.2 s", 0.2, true, [](auto& s) { s.addToPage(); }},
        {"add to page before recording anything", 0, false, [](auto& s) { s.addToPage(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderRig rig;
        AudioRecorderViewController& s = *rig.sheet;
        std::optional<QString> take;
        // With zero seconds record is never pressed, so `take` stays empty and `input` null, and
        // the checks on both are skipped below.
        if (c.seconds > 0) {
            s.mainButtonPressed();
            rig.record(c.seconds);
            take = s.tempURL();
            // Without proof that the file existed, the later check that it is gone could pass for
            // a take that was never written.
            ASSERT_TRUE(take && QFileInfo::exists(*take));
            if (c.stopFirst)
                s.mainButtonPressed();
        }
        const test::GeneratedAudioInput* input = rig.input;
        c.end(s);
        EXPECT_TRUE(rig.done.empty());
        EXPECT_EQ(s.finishedResponse(), std::optional<int>(DSSheetController::responseCancel));
        if (take) {
            EXPECT_FALSE(QFileInfo::exists(*take));
        }
        EXPECT_FALSE(s.timerRunning());
        // Only the cases ended in mid-take are checked: there, finishing itself has to stop the
        // device, exactly once. This reads the borrowed pointer after the end, so it relies on the
        // sheet still holding the input.
        if (input && !c.stopFirst) {
            EXPECT_EQ(input->stops, 1) << "the device is let go";
        }
    }
}

TEST(VoiceRecorderSheet, listeningBackAndRecordingAgain)
{
    RecorderRig rig;
    AudioRecorderViewController& s = *rig.sheet;
    s.mainButtonPressed();
    rig.record(3.0);
    s.mainButtonPressed();
    ASSERT_EQ(s.state(), St::recorded);
    // Kept as a copy because recording again replaces `tempURL()`.
    const QString first = *s.tempURL();

    s.toggleReviewPlayback();
    EXPECT_EQ(s.playButton()->glyph(), Glyph::pause);
    EXPECT_TRUE(s.timerRunning());
    // Half of the 3 s take, hence a progress of 0.5. The clock drops the fraction, so 1.5 s reads
    // 0:01.
    test::FakeAudioPlayback::advance(*rig.playback, 1.5);
    s.reviewTick();
    EXPECT_NEAR(*s.wave()->progress(), 0.5, 0.01);
    EXPECT_EQ(s.playTime()->text(), QStringLiteral("0:01 / 0:03"));
    test::FakeAudioPlayback::advance(*rig.playback, 5);
    s.reviewTick();
    EXPECT_EQ(s.playButton()->glyph(), Glyph::play) << "the end returns to the play glyph";
    EXPECT_FALSE(s.timerRunning());
    // Reaching the end leaves the wave filled; it does not jump back to 0.
    EXPECT_EQ(s.wave()->progress(), std::optional<double>(1.0));

    // Started again so that `recordAgain()` has to interrupt a running playback before it deletes
    // the file being played.
    s.toggleReviewPlayback();
    ASSERT_TRUE(rig.playback->playing);
    s.recordAgain();
    EXPECT_FALSE(rig.playback->playing) << "playback stops";
    EXPECT_FALSE(QFileInfo::exists(first)) << "the old take is deleted";
    EXPECT_EQ(s.state(), St::recording) << "a new take starts at once";
    ASSERT_TRUE(s.tempURL());
    EXPECT_NE(*s.tempURL(), first);
    // Review painted the wave in the accent colour; a live take must switch it back.
    EXPECT_EQ(s.wave()->tint(), VoiceColors::recordColor());
}

TEST(VoiceRecorderSheet, aTakeThatCannotBePlayedKeepsThePlayGlyphAndRunsNoTimer)
{
    // As in the player sheet, either no player is made or one is made whose output fails; the
    // outcome must not differ.
    for (const bool opens : {false, true}) {
        SCOPED_TRACE(opens ? "no sound output" : "file cannot be opened");
        RecorderRig rig;
        rig.playbackOpens = opens;
        rig.playback->outputWorks = false;
        AudioRecorderViewController& s = *rig.sheet;
        s.mainButtonPressed();
        // Long enough to be accepted by `addToPage()` at the end, unlike the 0.2 s take above.
        rig.record(1.0);
        s.mainButtonPressed();
        s.toggleReviewPlayback();
        EXPECT_EQ(s.playButton()->glyph(), Glyph::play);
        EXPECT_FALSE(s.timerRunning());
        EXPECT_TRUE(s.statusLabel()->isVisibleTo(s.view()));
        EXPECT_EQ(s.statusLabel()->text(), Strings::audioPlayFailed());
        // The take itself is still good to add.
        s.addToPage();
        EXPECT_EQ(rig.done.size(), 1u);
    }
}
