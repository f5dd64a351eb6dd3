/*
 * Paints a rounded pill holding a dot and a text label. The opacity lives in the badge, and the
 * dot keeps a reference to it, so setDotAlpha writes one value and repaints the dot. The pill
 * colour is stored by a theme callback and read in paintEvent.
 */
#include "editor/sheets/AudioRecordingBadge.h"

#include "design/DSLabel.h"
#include "design/Theme.h"
#include "editor/sheets/VoiceColors.h"
#include "strings/Strings.h"

#include <QHBoxLayout>
#include <QPainter>

namespace davu {

namespace {

class BadgeDot : public QWidget {
public:
    explicit BadgeDot(const qreal& alpha, QWidget* parent) : QWidget(parent), m_alpha(alpha) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(m_alpha);
        p.setPen(Qt::NoPen);
        p.setBrush(resolvedCGColor(this, VoiceColors::recordColor()));
        p.drawEllipse(QRectF(rect()));
    }

private:
    // Refers to the badge's m_dotAlpha, so the badge must outlive any painting of the dot. The
    // constructor binds it before that field is initialised and reads nothing until a paint.
    const qreal& m_alpha;
};

} // namespace

AudioRecordingBadge::AudioRecordingBadge(QWidget* parent)
    : QWidget(parent), m_dot(new BadgeDot(m_dotAlpha, this)),
      m_label(makeTextLabel(Strings::audioRecordingBadge(), 12, QFont::DemiBold, VoiceColors::recordColor()))
{
    setFixedHeight(24);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);
    row->addWidget(m_dot, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ThemeCenter::shared().registerView(this, QStringLiteral("bg"), [](QWidget* view) {
        auto* badge = static_cast<AudioRecordingBadge*>(view);
        badge->m_background = resolvedCGColor(badge, VoiceColors::recordingBadgeBackground());
        badge->update();
    });
}

void AudioRecordingBadge::setDotAlpha(qreal alpha)
{
    m_dotAlpha = alpha;
    m_dot->update();
}

void AudioRecordingBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_background);
    // The radius is half the fixed height of 24, which makes both ends full semicircles.
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

} // namespace davu
