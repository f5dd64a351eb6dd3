#include "editor/panels/BannerStrip.h"

#include "design/DSFont.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/Theme.h"
#include "design/VexaIconView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace davu {

BannerStrip::BannerStrip(const QString& themeKey, const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_icon(new VexaIconView(this))
    , m_label(new DSLabel(text, this))
{
    setFixedHeight(height);
    setAttribute(Qt::WA_TranslucentBackground);
    m_row->setContentsMargins(14, 0, 6, 0);
    m_row->setSpacing(10);
    m_icon->setFixedSize(16, 16);
    m_icon->setTintColor(DSColor::fixed(QColor(255, 255, 255, 217)));
    // The strip is dark in both appearances: its text stays white whatever
    // the application's text colour, and is cut at its tail where the strip
    // is too narrow for it.
    m_label->setFont(DSFont::system(12.5, QFont::Medium));
    m_label->setTextColor(DSColor::fixed(Qt::white));
    m_label->setLineBreak(DSLabel::LineBreak::truncateTail);
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_row->addWidget(m_icon, 0, Qt::AlignVCenter);
    m_row->addWidget(m_label, 1, Qt::AlignVCenter);
    setAccessibleName(text);
    ThemeCenter::shared().registerView(this, themeKey, [](QWidget* view) { view->update(); });
}

void BannerStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, resolvedCGColor(this, DSPalette::inverseBackground()));
    painter.setPen(QPen(QColor(255, 255, 255, 20), 1));
    painter.drawPath(path);
}

} // namespace davu
