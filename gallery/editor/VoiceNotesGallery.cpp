/*
 * Drives the voice-note recorder through its states with made-up sound, then the player, and saves
 * each state light and dark. GalleryRecorder gives the recorder sheet a factory that hands out a
 * SpeechLikeInput, and keeps a pointer to that input. Its record method pushes sound into the
 * input and ticks the sheet's meter by hand, so no microphone or timer is needed.
 */
#include "Gallery.h"

#include "design/Theme.h"
#include "platform/ui/SystemAppearance.h"

#include "editor/sheets/AudioPlayerViewController.h"
#include "editor/sheets/AudioRecorderViewController.h"
#include "platform/audio/AudioInput.h"

#include <QApplication>

#include <cmath>
#include <memory>
#include <vector>

using namespace davu;

namespace {

// Renders the voice-note recorder in each state and the player, light and
// dark, for a person to look at.

void voiceSettle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void voiceShoot(DSSheetController& sheet, const QString& name, const QDir& out)
{
    QWidget* view = sheet.view();
    view->show();
    view->resize(view->sizeHint().expandedTo(view->size()));
    voiceSettle();
    for (const auto& [appearance, suffix] :
         {std::pair{Appearance::light, QString("light")}, std::pair{Appearance::dark, QString("dark")}}) {
        SystemAppearance::instance().overrideForTesting(false);
        setApplicationAppearance(appearance);
        voiceSettle();
        gallery::save(view->grab().toImage(), out, name + "-" + suffix);
    }
    setApplicationAppearance(std::nullopt);
}

// Speech-like sound: a tone whose loudness rises and falls.
class SpeechLikeInput : public AudioInput {
public:
    PcmFormat format() const override { return {44100, 1}; }
    Status<QString> start() override { return {}; }
    void pause() override {}
    void resume() override {}
    void stop() override {}
    // Makes the next stretch of sound and hands it over within the call. The buffer is local, so
    // the receiver must not keep the pointer. For 0.1 seconds it makes 4410 frames.
    void push(double seconds)
    {
        const int frames = int(seconds * 44100);
        std::vector<int16_t> samples(static_cast<size_t>(frames), int16_t(0));
        for (int i = 0; i < frames; ++i) {
            // Time counts on from the frames already pushed, so the wave runs on smoothly from one
            // chunk to the next.
            const double t = double(m_next + i) / 44100;
            // The product of the two sines lies between 0 and 1 once made positive, so the
            // envelope runs from 0.15 to 1. It is squared below, which puts the peak level between
            // 270 and 12000, well inside the 16-bit range.
            const double envelope = 0.15 + 0.85 * std::pow(std::abs(std::sin(t * 2.3) * std::sin(t * 7.1)), 1.5);
            samples[size_t(i)] = int16_t(12000 * envelope * envelope * std::sin(2 * M_PI * 220 * t));
        }
        m_next += frames;
        if (onSamples)
            onSamples(samples.data(), frames);
    }

private:
    qint64 m_next = 0;
};

// The factory holds this, so the object must stay where it was built for as long as the sheet may
// ask for an input.
struct GalleryRecorder {
    SpeechLikeInput* input = nullptr;
    std::unique_ptr<AudioRecorderViewController> sheet;

    explicit GalleryRecorder(bool hasDevice = true)
    {
        sheet = std::make_unique<AudioRecorderViewController>(nullptr, [this, hasDevice]() -> std::unique_ptr<AudioInput> {
            // A null input plays the part of a machine without a recording device.
            if (!hasDevice)
                return nullptr;
            auto made = std::make_unique<SpeechLikeInput>();
            // Kept before ownership passes on with the return. It stays null until the sheet asks
            // for an input, and is of use only while that input lives.
            input = made.get();
            return made;
        });
    }
    // Needs an input, so the main button must have been pressed first. It works in steps of a
    // tenth of a second: 3.2 seconds makes 32 rounds, and each tick of the meter follows the sound
    // it is to show.
    void record(double seconds)
    {
        for (int i = 0; i < int(seconds * 10); ++i) {
            input->push(0.1);
            sheet->meterTick();
        }
    }
};

} // namespace

DAVU_GALLERY(VoiceRecorder)
{
    {
        GalleryRecorder idle;
        voiceShoot(*idle.sheet, "voice-recorder-idle", out);
    }
    {
        GalleryRecorder denied(false);
        denied.sheet->view();
        denied.sheet->mainButtonPressed();
        voiceShoot(*denied.sheet, "voice-recorder-no-device", out);
    }
    // One take runs through the remaining states, so the order matters: each shot builds on the
    // one before. The finished recording holds the 3.2 seconds from before the pause and the 6.1
    // after it, 9.3 in all.
    GalleryRecorder take;
    take.sheet->view();
    take.sheet->mainButtonPressed();
    take.record(3.2);
    voiceShoot(*take.sheet, "voice-recorder-recording", out);
    take.sheet->togglePause();
    voiceShoot(*take.sheet, "voice-recorder-paused", out);
    take.sheet->togglePause();
    take.record(6.1);
    take.sheet->mainButtonPressed();
    voiceShoot(*take.sheet, "voice-recorder-recorded", out);
    take.sheet->finish(DSSheetController::responseCancel);
}

DAVU_GALLERY(VoicePlayer)
{
    AudioPlayerViewController unlocked(QStringLiteral("/nowhere/note.m4a"), QDateTime(QDate(2026, 3, 14), QTime(9, 30)),
                                       83, nullptr);
    // An empty handler is enough, as nothing presses delete here. The second player gets none,
    // which is one of the differences between the two pictures.
    unlocked.onDelete = [] {};
    voiceShoot(unlocked, "voice-player", out);
    AudioPlayerViewController locked(QStringLiteral("/nowhere/note.m4a"), std::nullopt, 7, nullptr);
    voiceShoot(locked, "voice-player-locked", out);
    // The file cannot be played: the play glyph stays and a note says so.
    locked.togglePlay();
    voiceShoot(locked, "voice-player-unplayable", out);
}
