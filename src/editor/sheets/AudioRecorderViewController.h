#pragma once
// The sheet that records one voice note: record, pause and resume, stop,
// listen back, record again, and hand the take to onDone. A take that is
// not handed over is deleted when the sheet ends.
#include "design/DSSheetController.h"
#include "platform/audio/AudioInput.h"
#include "platform/audio/AudioPlayback.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace davu {

class AudioRecordingBadge;
class AudioTakeRecorder;
class DSButton;
class DSCircleButton;
class DSLabel;
class RepeatingTimer;
class WaveformView;

class AudioRecorderViewController : public DSSheetController {
public:
    enum class St { idle, recording, paused, recorded };

    // The sound to record from; none means the system has no input device.
    using InputFactory = std::function<std::unique_ptr<AudioInput>()>;
    // A player for a finished take; none when it cannot be opened.
    using PlaybackFactory = std::function<std::unique_ptr<AudioPlayback>(const QString& path)>;

    // Records from the default input device unless told otherwise.
    explicit AudioRecorderViewController(QObject* parent = nullptr, InputFactory makeInput = {},
                                         PlaybackFactory makePlayback = {});
    ~AudioRecorderViewController() override;

    // The take's file and its length in seconds; the file is the caller's from then on.
    std::function<void(const QString& path, double seconds)> onDone;

    St state() const { return m_state; }
    std::optional<QString> tempURL() const { return m_tempURL; }
    double duration() const { return m_duration; }
    const std::vector<double>& levels() const { return m_levels; }
    bool timerRunning() const;

    AudioRecordingBadge* badge() const { return m_badge; }
    DSLabel* timerLabel() const { return m_timerLabel; }
    WaveformView* wave() const { return m_wave; }
    DSLabel* statusLabel() const { return m_statusLabel; }
    DSCircleButton* mainButton() const { return m_mainButton; }
    DSCircleButton* pauseButton() const { return m_pauseButton; }
    DSCircleButton* playButton() const { return m_playButton; }
    DSLabel* playTime() const { return m_playTime; }
    QWidget* recordRow() const { return m_recordRow; }
    QWidget* reviewRow() const { return m_reviewRow; }
    DSButton* saveButton() const { return m_saveButton; }
    DSButton* againButton() const { return m_againButton; }

    void mainButtonPressed();
    void togglePause();
    void stopRecording();
    void meterTick();
    void toggleReviewPlayback();
    void reviewTick();
    void recordAgain();
    void addToPage();
    void applyState();

    void buildBody(DSStackView* body) override;
    void buildFooter(DSStackView* footerLeft, DSStackView* footerRight) override;
    void finish(int response) override;

private:
    void startRecording(std::unique_ptr<AudioInput> input);
    void showStatus(const QString& text);
    void updateReviewProgress(double t);
    void startTimer(int milliseconds, void (AudioRecorderViewController::*tick)());
    void stopTimer();
    // Stops the take, the player and the timer; deletes a take not handed over.
    void tearDown();

    InputFactory m_makeInput;
    PlaybackFactory m_makePlayback;
    St m_state = St::idle;
    std::unique_ptr<AudioTakeRecorder> m_take;
    std::unique_ptr<AudioPlayback> m_player;
    std::optional<QString> m_tempURL;
    double m_duration = 0;
    std::vector<double> m_levels;
    std::unique_ptr<RepeatingTimer> m_timer;
    bool m_handedOver = false;

    AudioRecordingBadge* m_badge = nullptr;
    DSLabel* m_timerLabel = nullptr;
    WaveformView* m_wave = nullptr;
    DSLabel* m_statusLabel = nullptr;
    DSCircleButton* m_mainButton = nullptr;
    DSCircleButton* m_pauseButton = nullptr;
    DSCircleButton* m_playButton = nullptr;
    DSLabel* m_playTime = nullptr;
    DSLabel* m_reviewHint = nullptr;
    QWidget* m_recordRow = nullptr;
    QWidget* m_reviewRow = nullptr;
    DSButton* m_saveButton = nullptr;
    DSButton* m_againButton = nullptr;
};

} // namespace davu
