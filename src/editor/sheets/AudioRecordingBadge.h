#pragma once

#include <QWidget>

namespace davu {

class DSLabel;

// The pill above the recorder's clock: a red dot and "Recording" or "Paused".
class AudioRecordingBadge : public QWidget {
public:
    explicit AudioRecordingBadge(QWidget* parent = nullptr);

    DSLabel* label() const { return m_label; }
    QWidget* dot() const { return m_dot; }
    // The dot's opacity (1 recording, 0.4 paused).
    void setDotAlpha(qreal alpha);
    qreal dotAlpha() const { return m_dotAlpha; }
    bool isPaused() const { return m_isPaused; }
    void setPaused(bool paused) { m_isPaused = paused; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_dot;
    DSLabel* m_label;
    qreal m_dotAlpha = 1;
    bool m_isPaused = false;
    QColor m_background;
};

} // namespace davu
