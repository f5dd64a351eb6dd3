/*
 * Records a voice note and runs its sheet as a state machine: idle, recording, paused, recorded. A
 * take is metered by a timer while it runs, and stopping it leaves a file in m_tempURL that can be
 * heard, replaced or handed to onDone. Each change of m_state is followed by applyState, which
 * derives the visible controls from it. Metering and listening back share the single m_timer, so
 * starting one ends the other. The file belongs to the sheet until addToPage sets m_handedOver;
 * until then tearDown, reached from the first finish and from the destructor, deletes it.
 */
#include "editor/sheets/AudioRecorderViewController.h"

#include "design/DSButton.h"
#include "design/DSLabel.h"
#include "design/DSSectionCard.h"
#include "design/DSStackView.h"
#include "editor/sheets/AudioRecordingBadge.h"
#include "editor/sheets/DSCircleButton.h"
#include "editor/sheets/SheetButtons.h"
#include "editor/sheets/VoiceColors.h"
#include "editor/sheets/VoiceNoteMath.h"
#include "editor/sheets/WaveformView.h"
#include "platform/audio/AudioTakeRecorder.h"
#include "platform/core/Paths.h"
#include "platform/core/RepeatingTimer.h"
#include "strings/Strings.h"

#include <QDir>
#include <QFile>
#include <QPointer>

namespace davu {

using VoiceNoteMath::formatDuration;

// Empty factories are replaced by the system ones, so a test or a caller can swap the input or the
// player without the other.
AudioRecorderViewController::AudioRecorderViewController(QObject* parent, InputFactory makeInput,
                                                         PlaybackFactory makePlayback)
    : DSSheetController(Strings::audioRecorderTitle(), Strings::audioHintPressToRecord(), QStringLiteral("voice"),
                        380, true, parent),
      m_makeInput(makeInput ? std::move(makeInput)
                            : InputFactory(openSystemInput)),
      m_makePlayback(makePlayback ? std::move(makePlayback) : PlaybackFactory(openSystemPlayback))
{
}

// Covers a sheet destroyed without finish. After a finish, the second tearDown finds no timer,
// take or player left, and m_handedOver still protects a file already given away.
AudioRecorderViewController::~AudioRecorderViewController() { tearDown(); }

bool AudioRecorderViewController::timerRunning() const { return m_timer && m_timer->isActive(); }

void AudioRecorderViewController::buildBody(DSStackView* body)
{
    body->setSpacing(16);
    body->setAlignment(DSStackView::Alignment::center);
    QPointer<AudioRecorderViewController> self(this);
    // Wraps a member function as a click callback that does nothing once the controller is gone.
    auto weakly = [self](void (AudioRecorderViewController::*action)()) {
        return [self, action] {
            if (self)
                (self.data()->*action)();
        };
    };

    m_badge = new AudioRecordingBadge;
    m_timerLabel = makeMonospacedLabel(QStringLiteral("0:00"), 44, QFont::DemiBold);
    m_timerLabel->setAlignment(Qt::AlignCenter);
    m_wave = new WaveformView;
    m_wave->setFixedHeight(56);
    m_statusLabel = makeTextLabel(QString(), 12, QFont::Normal, DSPalette::textSecondary());
    m_statusLabel->setAlignment(Qt::AlignCenter);
    m_statusLabel->hide();

    m_mainButton = new DSCircleButton(DSCircleButton::Glyph::record, 64, VoiceColors::recordColor(), true);
    m_mainButton->onClick = weakly(&AudioRecorderViewController::mainButtonPressed);
    m_pauseButton = new DSCircleButton(DSCircleButton::Glyph::pause, 44, std::nullopt, false);
    m_pauseButton->onClick = weakly(&AudioRecorderViewController::togglePause);
    m_pauseButton->setToolTipText(Strings::audioPause());
    m_playButton = new DSCircleButton(DSCircleButton::Glyph::play, 52, DSPalette::accent(), false);
    m_playButton->onClick = weakly(&AudioRecorderViewController::toggleReviewPlayback);
    m_playButton->setToolTipText(Strings::audioListen());

    // The pause button sits in a holder of fixed size, so hiding it leaves its place in the row.
    // The empty widget of the same size on the other side keeps the main button centred.
    auto* pauseHolder = new QWidget;
    pauseHolder->setFixedSize(44, 44);
    m_pauseButton->setParent(pauseHolder);
    m_pauseButton->move(0, 0);
    auto* balance = new QWidget;
    balance->setFixedSize(44, 44);
    auto* recordRow = new DSStackView(DSStackView::Orientation::horizontal);
    recordRow->setSpacing(22);
    recordRow->addArrangedSubview(pauseHolder);
    recordRow->addArrangedSubview(m_mainButton);
    recordRow->addArrangedSubview(balance);
    m_recordRow = recordRow;

    m_playTime = makeTextLabel(QString(), 13, QFont::DemiBold, DSPalette::textPrimary());
    m_reviewHint = makeTextLabel(Strings::audioReviewHint(), 12, QFont::Normal, DSPalette::textSecondary());
    auto* texts = new DSStackView(DSStackView::Orientation::vertical);
    texts->setSpacing(3);
    texts->setAlignment(DSStackView::Alignment::leading);
    texts->addArrangedSubview(m_playTime);
    texts->addArrangedSubview(m_reviewHint);
    auto* reviewRow = new DSStackView(DSStackView::Orientation::horizontal);
    reviewRow->setSpacing(14);
    reviewRow->addArrangedSubview(m_playButton);
    reviewRow->addArrangedSubview(texts);
    m_reviewRow = reviewRow;

    body->addArrangedSubview(m_badge);
    body->addArrangedSubview(m_timerLabel);
    body->addSpanningArrangedSubview(m_wave);
    body->addArrangedSubview(m_recordRow);
    body->addArrangedSubview(m_reviewRow);
    body->addArrangedSubview(m_statusLabel);
    // Has no effect while the footer's buttons are missing; the call at the end of buildFooter
    // then sets the first real state.
    applyState();
}

void AudioRecorderViewController::buildFooter(DSStackView* footerLeft, DSStackView* footerRight)
{
    m_againButton = SheetButtons::make(this, Strings::audioRecordAgainShort(), QStringLiteral("voice"),
                                       DSButton::Style::outline,
                                       [](AudioRecorderViewController& s) { s.recordAgain(); });
    footerLeft->addArrangedSubview(m_againButton);
    footerRight->addArrangedSubview(SheetButtons::cancel(this));
    m_saveButton = SheetButtons::make(this, Strings::audioSaveToPage(), std::nullopt, DSButton::Style::primary,
                                      [](AudioRecorderViewController& s) { s.addToPage(); });
    m_saveButton->setDefault(true);
    footerRight->addArrangedSubview(m_saveButton);
    applyState();
}

void AudioRecorderViewController::applyState()
{
    // Runs once both the body and the footer are built.
    if (!m_badge || !m_saveButton)
        return;
    // A paused take still counts as live: badge and pause button stay visible, and the main button
    // still offers stop.
    const bool live = m_state == St::recording || m_state == St::paused;
    const bool paused = m_state == St::paused;
    const bool recorded = m_state == St::recorded;

    m_badge->setVisible(live);
    m_badge->setPaused(paused);
    m_badge->label()->setText(paused ? Strings::audioPausedBadge() : Strings::audioRecordingBadge());
    m_badge->setDotAlpha(paused ? 0.4 : 1.0);

    m_recordRow->setVisible(!recorded);
    m_reviewRow->setVisible(recorded);
    m_againButton->setVisible(recorded);
    m_saveButton->setEnabled(recorded);

    m_pauseButton->setVisible(live);
    m_pauseButton->setGlyph(paused ? DSCircleButton::Glyph::record : DSCircleButton::Glyph::pause);
    m_pauseButton->setToolTipText(paused ? Strings::audioResume() : Strings::audioPause());

    const bool idle = m_state == St::idle;
    m_mainButton->setGlyph(idle ? DSCircleButton::Glyph::record : DSCircleButton::Glyph::stop);
    m_mainButton->setToolTipText(idle ? Strings::audioRecordIdle() : Strings::audioRecordStop());

    m_wave->setTint(recorded ? DSPalette::accent() : VoiceColors::recordColor());
    // Each state change clears the status text, so a message that belongs to a change has to be
    // shown after applyState, as stopRecording does.
    m_statusLabel->hide();

    switch (m_state) {
    case St::idle: setSubtitle(Strings::audioHintPressToRecord()); break;
    case St::recording: setSubtitle(Strings::audioHintStop()); break;
    case St::paused: setSubtitle(Strings::audioHintPaused()); break;
    case St::recorded:
        setSubtitle(Strings::format(Strings::audioRecordedFormat(), formatDuration(m_duration)));
        // Puts the play time and the wave at the start of the new take; m_duration must be set by
        // then.
        updateReviewProgress(0);
        break;
    }
}

void AudioRecorderViewController::showStatus(const QString& text)
{
    if (!m_statusLabel)
        return;
    m_statusLabel->setText(text);
    m_statusLabel->show();
}

// One button starts and stops: idle opens an input and records, while recording and paused both
// end the take. A finished take is left alone, so a stray call cannot replace it.
void AudioRecorderViewController::mainButtonPressed()
{
    switch (m_state) {
    case St::recording:
    case St::paused: stopRecording(); return;
    case St::recorded: return;
    case St::idle: break;
    }
    // Linux asks no permission: without an input there is simply no microphone.
    std::unique_ptr<AudioInput> input = m_makeInput ? m_makeInput() : nullptr;
    // The state stays idle, so the next press asks for an input again.
    if (!input) {
        showStatus(Strings::audioNoMicrophone());
        return;
    }
    startRecording(std::move(input));
}

void AudioRecorderViewController::startRecording(std::unique_ptr<AudioInput> input)
{
    // A private folder: a take is the user's voice, not for other local users.
    const QString path = QDir(Paths::privateTemporaryRoot())
                             .filePath(QStringLiteral("vexa_rec_") + Paths::newUuidString() + QStringLiteral(".m4a"));
    // The members change only after a successful start. On failure the sheet stays idle, with no
    // path recorded and no timer running.
    auto take = AudioTakeRecorder::start(std::move(input), path);
    if (!take) {
        // A device that would not start records nothing: no take, no voice note.
        showStatus(Strings::format(Strings::audioRecordFailFormat(), take.error()));
        return;
    }
    m_take = std::move(take).value();
    // From here on tearDown knows the file and deletes it if the sheet ends early.
    m_tempURL = path;
    m_levels.clear();
    startTimer(100, &AudioRecorderViewController::meterTick);
    m_state = St::recording;
    applyState();
}

void AudioRecorderViewController::meterTick()
{
    // The timer keeps running through a pause and its ticks end here, so a pause adds no levels
    // and resuming needs no new timer.
    if (m_state != St::recording || !m_take)
        return;
    // One level per 100 ms tick, so a take of 60 s gathers about 600. All are kept, because
    // stopRecording draws the whole take from them.
    m_levels.push_back(VoiceNoteMath::levelForPower(m_take->takeAveragePower()));
    if (m_timerLabel)
        m_timerLabel->setText(formatDuration(m_take->seconds()));
    if (m_wave) {
        // Only the newest barCount levels are drawn. The minimum keeps the start of the range
        // inside the vector: with 3 levels so far, all 3 are shown.
        const size_t shown = std::min<size_t>(m_levels.size(), WaveformView::barCount);
        m_wave->setLevels(std::vector<double>(m_levels.end() - qsizetype(shown), m_levels.end()));
    }
}

void AudioRecorderViewController::togglePause()
{
    if (!m_take)
        return;
    if (m_state == St::recording) {
        m_take->pause();
        m_state = St::paused;
    } else if (m_state == St::paused) {
        m_take->resume();
        m_state = St::recording;
    } else {
        return;
    }
    applyState();
}

// Ends the take in one of two ways: recorded with a file to review, or back to idle with the file
// removed when stopping reports an error. Without a take, nothing happens.
void AudioRecorderViewController::stopRecording()
{
    if (!m_take)
        return;
    stopTimer();
    // The order matters: stop the take, read its length, and only then destroy the recorder that
    // knows it.
    const Status<QString> stopped = m_take->stop();
    // The length of the sound captured, never the wall clock: a stalled
    // device gives a short take, not a long silent one.
    m_duration = VoiceNoteMath::saneDuration(m_take->seconds());
    m_take.reset();
    if (!stopped) {
        // A broken file never becomes a voice note.
        if (m_tempURL)
            QFile::remove(*m_tempURL);
        m_tempURL.reset();
        m_duration = 0;
        m_levels.clear();
        m_state = St::idle;
        if (m_wave) {
            m_wave->setLevels({});
            m_wave->setProgress(std::nullopt);
        }
        if (m_timerLabel)
            m_timerLabel->setText(QStringLiteral("0:00"));
        // applyState hides the status label, so the error text comes after it.
        applyState();
        showStatus(Strings::format(Strings::audioRecordFailFormat(), stopped.error()));
        return;
    }
    if (m_timerLabel)
        m_timerLabel->setText(formatDuration(m_duration));
    if (m_wave) {
        // During recording the wave showed only the latest levels; now the whole take is fitted to
        // the same number of bars.
        m_wave->setLevels(VoiceNoteMath::resampleLevels(m_levels, WaveformView::barCount));
        m_wave->setProgress(0.0);
    }
    // The length is already stored, as applyState writes it into the subtitle and the play time.
    m_state = St::recorded;
    applyState();
}

void AudioRecorderViewController::toggleReviewPlayback()
{
    if (m_state != St::recorded || !m_tempURL)
        return;
    // Pausing leaves the timer to reviewTick, which stops it when it next finds the player silent.
    if (m_player && m_player->isPlaying()) {
        m_player->pause();
        m_playButton->setGlyph(DSCircleButton::Glyph::play);
        return;
    }
    // The player is opened once per take and reused for later presses. If opening fails, m_player
    // stays empty and the next press tries again.
    if (!m_player)
        m_player = m_makePlayback(*m_tempURL);
    // A take that cannot be played keeps the play glyph and runs no timer.
    if (!m_player || !m_player->play()) {
        m_playButton->setGlyph(DSCircleButton::Glyph::play);
        showStatus(Strings::audioPlayFailed());
        return;
    }
    m_playButton->setGlyph(DSCircleButton::Glyph::pause);
    startTimer(50, &AudioRecorderViewController::reviewTick);
}

void AudioRecorderViewController::reviewTick()
{
    if (!m_player) {
        stopTimer();
        return;
    }
    updateReviewProgress(m_player->currentTime());
    // Reached after a pause as well as at the end. The position is read once more because it may
    // have moved since the first reading.
    if (!m_player->isPlaying()) {
        m_playButton->setGlyph(DSCircleButton::Glyph::play);
        updateReviewProgress(m_player->currentTime());
        if (m_player->failed())
            showStatus(Strings::audioPlayFailed());
        stopTimer();
    }
}

void AudioRecorderViewController::updateReviewProgress(double t)
{
    // Progress is a fraction of the length, capped at 1: 3 s of 12 gives 0.25, and 12.1 of 12
    // gives 1.0. The floor of 0.1 avoids a division by zero.
    if (m_wave)
        m_wave->setProgress(std::min(t / std::max(m_duration, 0.1), 1.0));
    if (m_playTime)
        m_playTime->setText(formatDuration(t) + QStringLiteral(" / ") + formatDuration(m_duration));
}

void AudioRecorderViewController::recordAgain()
{
    stopTimer();
    // The player goes before the file it plays is removed, and the next review then opens the new
    // take instead of this one.
    m_player.reset();
    if (m_tempURL)
        QFile::remove(*m_tempURL);
    m_tempURL.reset();
    m_duration = 0;
    m_levels.clear();
    if (m_wave) {
        m_wave->setLevels({});
        m_wave->setProgress(std::nullopt);
    }
    if (m_timerLabel)
        m_timerLabel->setText(QStringLiteral("0:00"));
    if (m_playButton)
        m_playButton->setGlyph(DSCircleButton::Glyph::play);
    // mainButtonPressed ignores the recorded state, so idle has to be set first. If no input
    // opens, the sheet simply stays idle with the message.
    m_state = St::idle;
    applyState();
    mainButtonPressed();
}

void AudioRecorderViewController::addToPage()
{
    // The take must be longer than 0.2 s. One of exactly 0.2 s ends as a cancel, and finish then
    // deletes its file.
    if (m_state == St::recorded && m_tempURL && m_duration > 0.2) {
        if (m_player)
            m_player->pause();
        // Set before finish, whose tearDown would otherwise delete the file that onDone has just
        // received.
        m_handedOver = true;
        // Local copies stay valid whatever the callback does to the sheet's members.
        const QString path = *m_tempURL;
        const double seconds = m_duration;
        if (onDone)
            onDone(path, seconds);
        finish(responseOK);
        return;
    }
    finish(responseCancel);
}

void AudioRecorderViewController::finish(int response)
{
    // Read before the base call, which may record the response. A repeated finish still reaches
    // the base class but does not tear down again.
    const bool first = !finishedResponse();
    DSSheetController::finish(response);
    if (first)
        tearDown();
}

void AudioRecorderViewController::tearDown()
{
    // The timer goes first, so no tick meets a take or player that is being taken apart.
    stopTimer();
    if (m_take) {
        // The result is not needed: the file of a take still running is removed below.
        m_take->stop();
        m_take.reset();
    }
    m_player.reset();
    // Cancel, Escape, the close button and too short a take leave nothing behind.
    if (!m_handedOver && m_tempURL) {
        QFile::remove(*m_tempURL);
        m_tempURL.reset();
    }
}

void AudioRecorderViewController::startTimer(int milliseconds, void (AudioRecorderViewController::*tick)())
{
    // Assigning over a live m_timer would delete the old timer at once, perhaps inside its own
    // tick; stopTimer defers that.
    stopTimer();
    QPointer<AudioRecorderViewController> self(this);
    m_timer = std::make_unique<RepeatingTimer>(std::chrono::milliseconds(milliseconds), [self, tick] {
        if (self)
            (self.data()->*tick)();
    });
    m_timer->start();
}

void AudioRecorderViewController::stopTimer()
{
    if (!m_timer)
        return;
    // Stopping comes first so that no tick fires while the timer waits for deletion. After release
    // m_timer is empty, so a second call returns early and timerRunning is false.
    m_timer->stop();
    // Deleted later: this may run inside the timer's own tick.
    m_timer.release()->deleteLater();
}

} // namespace davu
