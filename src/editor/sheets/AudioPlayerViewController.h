#pragma once
// The sheet that plays one saved voice note, with a position slider and,
// for an unlocked note, Delete.
#include "design/DSSheetController.h"
#include "platform/audio/AudioPlayback.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

namespace davu {

class DSCircleButton;
class DSLabel;
class DSSliderCell;
class RepeatingTimer;

class AudioPlayerViewController : public DSSheetController {
public:
    using PlaybackFactory = std::function<std::unique_ptr<AudioPlayback>(const QString& path)>;

    // totalDuration is the stored length (made safe here); nothing plays
    // before the play button is pressed.
    AudioPlayerViewController(const QString& fileURL, const std::optional<QDateTime>& recordedAt,
                              double totalDuration, QObject* parent = nullptr, PlaybackFactory makePlayback = {});
    ~AudioPlayerViewController() override;

    // Set before the sheet is shown; its presence adds Delete.
    std::function<void()> onDelete;

    QString fileURL() const { return m_fileURL; }
    double totalDuration() const { return m_totalDuration; }
    bool hasPlayer() const { return bool(m_player); }
    bool timerRunning() const;
    DSCircleButton* playButton() const { return m_playButton; }
    DSSliderCell* seek() const { return m_seek; }
    DSLabel* timeLabel() const { return m_timeLabel; }
    DSLabel* errorLabel() const { return m_errorLabel; }

    void togglePlay();
    void playbackTick();
    void seekChanged(double value);
    void deletePressed();

    // The subtitle: the length, then " · " and the short date when known.
    static QString subtitleText(double totalDuration, const std::optional<QDateTime>& recordedAt);

    void buildBody(DSStackView* body) override;
    void buildFooter(DSStackView* footerLeft, DSStackView* footerRight) override;
    void finish(int response) override;

private:
    void stopTimer();

    QString m_fileURL;
    double m_totalDuration;
    PlaybackFactory m_makePlayback;
    std::unique_ptr<AudioPlayback> m_player;
    bool m_openFailed = false;
    std::unique_ptr<RepeatingTimer> m_timer;
    DSCircleButton* m_playButton = nullptr;
    DSSliderCell* m_seek = nullptr;
    DSLabel* m_timeLabel = nullptr;
    DSLabel* m_errorLabel = nullptr;
};

} // namespace davu
