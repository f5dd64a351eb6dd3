// The voice-note player: its slider and subtitle for any stored length,
// where playing starts, and Delete only for unlocked notes.
#include "design/DSButton.h"
#include "design/DSLabel.h"
#include "design/DSSliderCell.h"
#include "editor/sheets/AudioPlayerViewController.h"
#include "editor/sheets/DSCircleButton.h"
#include "strings/Strings.h"

#include "support/FakeAudioPlayback.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace davu;
using Glyph = DSCircleButton::Glyph;

namespace {

// Builds the sheet around a fake player whose state the tests steer and read through `playback`.
// The factory captures `this` and reads `opens` at the moment the sheet asks for a player, so a
// test may change it after construction, but a rig must stay where it was built. `sheet` is
// declared last so that it is destroyed before the state its factory uses.
struct PlayerRig {
    std::shared_ptr<test::FakePlaybackState> playback = std::make_shared<test::FakePlaybackState>();
    bool opens = true;
    std::unique_ptr<AudioPlayerViewController> sheet;

    explicit PlayerRig(double stored = 3, std::function<void()> onDelete = {})
    {
        sheet = std::make_unique<AudioPlayerViewController>(
            QStringLiteral("/nowhere/note.m4a"), std::nullopt, stored, nullptr,
            [this](const QString&) -> std::unique_ptr<AudioPlayback> {
                // Counted before the outcome is known, so `opened` is the number of attempts,
                // failed ones included.
                ++playback->opened;
                return opens ? std::make_unique<test::FakeAudioPlayback>(playback) : nullptr;
            });
        sheet->onDelete = std::move(onDelete);
        sheet->view();
    }
};

// Titles come back in arranged order; the cast passes over anything in the footer that is not a
// button.
std::vector<QString> playerFooterTitles(DSStackView* stack)
{
    std::vector<QString> titles;
    for (QWidget* w : stack->arrangedSubviews())
        if (auto* b = dynamic_cast<DSButton*>(w))
            titles.push_back(b->label()->text());
    return titles;
}

// Moves the slider as the user's drag does.
void dragPlayerSlider(DSSliderCell* slider, double seconds)
{
    // The slider holds whole steps, so seconds become a share of its range: 1.2 of 3 s is 40% of
    // `maximum()`. Rounding to a step is why positions are later compared with a tolerance.
    slider->setValue(int(std::lround(seconds / slider->maxValue() * slider->maximum())));
}

} // namespace

TEST(VoicePlayerSheet, anyStoredLengthGivesAUsableSliderAndASafeSubtitle)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Zero, negative, NaN and infinite lengths fall back to a 0.1 s range, which keeps the
    // division by `maxValue()` meaningful, and read 0:00. Huge lengths stop at 86400 s, shown as
    // 1440 minutes because the subtitle has no hours.
    const struct {
        double stored;
        double sliderMax;
        const char* subtitle;
    } cases[] = {
        {3, 3, "0:03"},     {0, 0.1, "0:00"},   {std::nan(""), 0.1, "0:00"},
        {inf, 0.1, "0:00"}, {-4, 0.1, "0:00"},  {1e300, 86400, "1440:00"},
    };
    for (const auto& c : cases) {
        PlayerRig rig(c.stored);
        EXPECT_EQ(rig.sheet->seek()->maxValue(), c.sliderMax) << c.stored;
        EXPECT_EQ(rig.sheet->subtitle(), std::optional<QString>(QString::fromLatin1(c.subtitle))) << c.stored;
    }
    const QDateTime recorded(QDate(2026, 3, 14), QTime(9, 30));
    // The date follows the machine's locale, so the expected text is built with QLocale rather
    // than written out.
    EXPECT_EQ(AudioPlayerViewController::subtitleText(75, recorded),
              QStringLiteral("1:15 · ") + QLocale().toString(QDate(2026, 3, 14), QLocale::ShortFormat));
}

TEST(VoicePlayerSheet, playStartsAtTheSliderAndAgainFromTheBeginningAfterTheEnd)
{
    PlayerRig rig;
    AudioPlayerViewController& s = *rig.sheet;
    EXPECT_EQ(rig.playback->opened, 0) << "nothing plays before play";

    // No player exists yet, so the slider alone holds the 1.2 s until the first press of play
    // carries it over.
    dragPlayerSlider(s.seek(), 1.2); // dragged before the first play
    EXPECT_EQ(s.timeLabel()->text(), QStringLiteral("0:01"));
    s.togglePlay();
    EXPECT_NEAR(rig.playback->position, 1.2, 1e-3);
    EXPECT_TRUE(rig.playback->playing);
    EXPECT_EQ(s.playButton()->glyph(), Glyph::pause);
    EXPECT_TRUE(s.timerRunning());

    dragPlayerSlider(s.seek(), 2.0); // dragged while playing
    EXPECT_NEAR(rig.playback->position, 2.0, 1e-3);
    // Moving the fake does not run the sheet's timer; the tick called by hand makes the slider
    // catch up, from 2.0 to 2.5.
    test::FakeAudioPlayback::advance(*rig.playback, 0.5);
    s.playbackTick();
    EXPECT_NEAR(s.seek()->doubleValue(), 2.5, 1e-3);

    s.togglePlay(); // pause
    EXPECT_FALSE(rig.playback->playing);
    EXPECT_EQ(s.playButton()->glyph(), Glyph::play);
    s.togglePlay(); // continue where it was
    EXPECT_NEAR(rig.playback->position, 2.5, 1e-3);

    // From 2.5 s this runs past the 3 s length, so the next tick has to notice the end.
    test::FakeAudioPlayback::advance(*rig.playback, 5);
    s.playbackTick();
    EXPECT_EQ(s.playButton()->glyph(), Glyph::play);
    EXPECT_FALSE(s.timerRunning());
    s.togglePlay();
    EXPECT_EQ(rig.playback->position, 0) << "the end starts again from the beginning";
    EXPECT_EQ(rig.playback->opened, 1) << "one player for the sheet's life";

    s.finish(DSSheetController::responseCancel);
    EXPECT_FALSE(rig.playback->playing);
    EXPECT_FALSE(s.timerRunning());
}

TEST(VoicePlayerSheet, aFileThatCannotBePlayedKeepsThePlayGlyphAndRunsNoTimer)
{
    // With `opens` false the factory gives no player at all; with it true a player exists but its
    // output fails. Both must end in the same visible state.
    for (const bool opens : {false, true}) {
        SCOPED_TRACE(opens ? "no sound output" : "file cannot be opened");
        PlayerRig rig;
        rig.opens = opens;
        rig.playback->outputWorks = false;
        rig.sheet->togglePlay();
        EXPECT_EQ(rig.sheet->playButton()->glyph(), Glyph::play);
        EXPECT_FALSE(rig.sheet->timerRunning());
        EXPECT_TRUE(rig.sheet->errorLabel()->isVisibleTo(rig.sheet->view()));
        rig.sheet->togglePlay();
        // In the null case the sheet has no player to show for its first attempt, so it must
        // remember the failure itself.
        EXPECT_EQ(rig.playback->opened, 1) << "a file that failed is not opened again";
    }
}

// Decoding runs while play is already pressed; a recording that turns out
// undecodable ends playback with the message.
TEST(VoicePlayerSheet, aDecodingErrorAfterPlayEndsPlaybackWithTheMessage)
{
    PlayerRig rig;
    rig.sheet->togglePlay();
    ASSERT_TRUE(rig.sheet->timerRunning());
    EXPECT_FALSE(rig.sheet->errorLabel()->isVisibleTo(rig.sheet->view()));
    // The failure comes after a successful start, so it is picked up at a tick and not by the
    // press of play.
    test::FakeAudioPlayback::failDecoding(*rig.playback);
    rig.sheet->playbackTick();
    EXPECT_EQ(rig.sheet->playButton()->glyph(), Glyph::play);
    EXPECT_FALSE(rig.sheet->timerRunning());
    EXPECT_TRUE(rig.sheet->errorLabel()->isVisibleTo(rig.sheet->view()));
    EXPECT_EQ(rig.sheet->errorLabel()->text(), Strings::audioPlayFailed());
}

TEST(VoicePlayerSheet, deleteOnlyForUnlockedNotesAndWithoutAsking)
{
    // No `onDelete` callback is what makes a note locked here.
    PlayerRig locked;
    EXPECT_TRUE(playerFooterTitles(locked.sheet->footerLeft()).empty());
    EXPECT_EQ(playerFooterTitles(locked.sheet->footerRight()), std::vector<QString>{Strings::commonClose()});

    int deletes = 0;
    PlayerRig unlocked(3, [&] { ++deletes; });
    EXPECT_EQ(playerFooterTitles(unlocked.sheet->footerLeft()), std::vector<QString>{Strings::commonDelete()});
    // Playing first gives the later check something to prove: deleting must also stop the sound.
    unlocked.sheet->togglePlay();
    unlocked.sheet->deletePressed();
    EXPECT_EQ(deletes, 1);
    EXPECT_FALSE(unlocked.playback->playing);
    EXPECT_EQ(unlocked.sheet->finishedResponse(), std::optional<int>(DSSheetController::responseCancel));
}
