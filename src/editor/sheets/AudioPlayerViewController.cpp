/*
 * Plays one saved recording in a sheet. The first press on the play button opens the player; each
 * press that starts playback also starts a 50 ms timer whose ticks copy the player's position to
 * the slider and the time label. The slider works both ways: a move by the user seeks the player,
 * while a tick moves the slider with its signals blocked. The timer ends at the tick that finds
 * the player no longer playing, or when the sheet finishes. buildBody has to run before the
 * playback methods, which use its widgets without a check.
 */
#include "editor/sheets/AudioPlayerViewController.h"

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSLabel.h"
#include "design/DSSliderCell.h"
#include "design/DSStackView.h"
#include "editor/sheets/DSCircleButton.h"
#include "editor/sheets/SheetButtons.h"
#include "editor/sheets/VoiceNoteMath.h"
#include "platform/core/RepeatingTimer.h"
#include "strings/Strings.h"

#include <QLocale>
#include <QPointer>

namespace davu {

using VoiceNoteMath::formatDuration;

// An empty makePlayback is replaced by openSystemPlayback, so togglePlay can call the factory
// without testing it.
AudioPlayerViewController::AudioPlayerViewController(const QString& fileURL,
                                                     const std::optional<QDateTime>& recordedAt,
                                                     double totalDuration, QObject* parent,
                                                     PlaybackFactory makePlayback)
    : DSSheetController(Strings::audioPlayerTitle(), subtitleText(totalDuration, recordedAt),
                        QStringLiteral("voice"), 360, true, parent),
      m_fileURL(fileURL), m_totalDuration(VoiceNoteMath::saneDuration(totalDuration)),
      m_makePlayback(makePlayback ? std::move(makePlayback) : PlaybackFactory(openSystemPlayback))
{
}

// Defined here because the unique_ptr to RepeatingTimer can delete it only where that type is
// complete; the header only declares it.
AudioPlayerViewController::~AudioPlayerViewController()
{
    if (m_timer)
        m_timer->stop();
}

QString AudioPlayerViewController::subtitleText(double totalDuration, const std::optional<QDateTime>& recordedAt)
{
    QString text = formatDuration(totalDuration);
    // A missing or invalid date leaves just the length. The date is taken after the change to
    // local time: 23:30 UTC on the 4th reads as the 5th at UTC+2.
    if (recordedAt && recordedAt->isValid())
        text += QStringLiteral(" · ") + QLocale().toString(recordedAt->toLocalTime().date(), QLocale::ShortFormat);
    return text;
}

bool AudioPlayerViewController::timerRunning() const { return m_timer && m_timer->isActive(); }

void AudioPlayerViewController::buildBody(DSStackView* body)
{
    // The callbacks hold a QPointer, which turns null when the controller is destroyed, so a late
    // click does nothing.
    QPointer<AudioPlayerViewController> self(this);
    m_playButton = new DSCircleButton(DSCircleButton::Glyph::play, 36, DSPalette::accent(), false);
    m_playButton->setToolTipText(Strings::audioPlay());
    m_playButton->onClick = [self] {
        if (self)
            self->togglePlay();
    };
    m_seek = new DSSliderCell;
    // The upper end is at least 0.1, so a note of length 0 still gives the slider a range that is
    // not empty.
    m_seek->setRange(0, std::max(m_totalDuration, 0.1));
    m_seek->setTracking(true);
    QObject::connect(m_seek, &DSSliderCell::doubleValueChanged, this, [self](double value) {
        if (self)
            self->seekChanged(value);
    });
    m_timeLabel = makeTextLabel(QStringLiteral("0:00"), 12, QFont::DemiBold, DSPalette::textSecondary());
    // Digits of equal width keep the row from shifting while the time counts.
    m_timeLabel->setFont(DSFont::monospacedDigit(12, QFont::DemiBold));
    m_timeLabel->setCompressible(false);
    m_timeLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto* row = new DSStackView(DSStackView::Orientation::horizontal);
    row->setSpacing(12);
    row->addArrangedSubview(m_playButton);
    row->addArrangedSubview(m_seek);
    row->boxLayout()->setStretchFactor(m_seek, 1);
    row->addArrangedSubview(m_timeLabel);
    body->addSpanningArrangedSubview(row);

    m_errorLabel = makeTextLabel(Strings::audioPlayFailed(), 12, QFont::Normal, DSPalette::textSecondary());
    m_errorLabel->hide();
    body->addArrangedSubview(m_errorLabel);
}

void AudioPlayerViewController::buildFooter(DSStackView* footerLeft, DSStackView* footerRight)
{
    if (onDelete)
        footerLeft->addArrangedSubview(
            SheetButtons::make(this, Strings::commonDelete(), QStringLiteral("ui-trash"), DSButton::Style::danger,
                               [](AudioPlayerViewController& s) { s.deletePressed(); }));
    DSButton* close = SheetButtons::make(this, Strings::commonClose(), std::nullopt, DSButton::Style::secondary,
                                         [](AudioPlayerViewController& s) { s.finish(responseCancel); });
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    footerRight->addArrangedSubview(close);
}

void AudioPlayerViewController::togglePlay()
{
    if (m_player && m_player->isPlaying()) {
        // The timer is left running here; its next tick sees the paused player and stops it.
        m_player->pause();
        m_playButton->setGlyph(DSCircleButton::Glyph::play);
        return;
    }
    // A failed open is remembered: later presses skip the factory and go straight to the error
    // text.
    if (!m_player && !m_openFailed) {
        m_player = m_makePlayback(m_fileURL);
        m_openFailed = !m_player;
    }
    bool playing = false;
    if (m_player) {
        const double position = m_player->currentTime();
        // Within 0.05 s of the end, play starts over: in a 10 s note 9.96 restarts at 0, while 4.0
        // goes on from the slider. Reading the slider also applies a position chosen before the
        // player existed.
        if (position >= m_player->duration() - 0.05)
            m_player->setCurrentTime(0);
        else
            m_player->setCurrentTime(m_seek->doubleValue());
        playing = m_player->play();
    }
    // A file that cannot be played keeps the play glyph and runs no timer.
    if (!playing) {
        m_playButton->setGlyph(DSCircleButton::Glyph::play);
        m_errorLabel->show();
        return;
    }
    m_errorLabel->hide();
    m_playButton->setGlyph(DSCircleButton::Glyph::pause);
    // A pause followed quickly by play can find the old timer still running, so it is retired
    // before the new one takes its place.
    stopTimer();
    QPointer<AudioPlayerViewController> self(this);
    m_timer = std::make_unique<RepeatingTimer>(std::chrono::milliseconds(50), [self] {
        if (self)
            self->playbackTick();
    });
    m_timer->start();
}

void AudioPlayerViewController::playbackTick()
{
    if (!m_player)
        return;
    const double t = m_player->currentTime();
    {
        // Unblocked, the new value would reach seekChanged and make the player seek on its own
        // position at each tick. The label is therefore set by hand below.
        const QSignalBlocker quiet(m_seek);
        m_seek->setDoubleValue(t);
    }
    m_timeLabel->setText(formatDuration(t));
    // True after a pause as well as at the end of the note; either way this is the last tick.
    if (!m_player->isPlaying()) {
        m_playButton->setGlyph(DSCircleButton::Glyph::play);
        // Decoding ends after play was pressed: a file that failed says so.
        if (m_player->failed())
            m_errorLabel->show();
        stopTimer();
    }
}

void AudioPlayerViewController::seekChanged(double value)
{
    m_timeLabel->setText(formatDuration(value));
    // Before the first play there is no player: the slider keeps the value until togglePlay reads
    // it.
    if (m_player)
        m_player->setCurrentTime(value);
}

void AudioPlayerViewController::deletePressed()
{
    // The sound stops before the owner's callback deals with the note.
    if (m_player)
        m_player->pause();
    if (onDelete)
        onDelete();
    finish(responseCancel);
}

void AudioPlayerViewController::finish(int response)
{
    DSSheetController::finish(response);
    stopTimer();
    if (m_player)
        m_player->pause();
}

void AudioPlayerViewController::stopTimer()
{
    if (!m_timer)
        return;
    m_timer->stop();
    // Deleted later: this may run inside the timer's own tick.
    m_timer.release()->deleteLater();
}

} // namespace davu
