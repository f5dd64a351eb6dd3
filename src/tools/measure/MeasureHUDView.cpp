/*
 * Builds a single-row strip for measuring and paints its rounded background by hand. The
 * constructor creates the four child widgets, connects the two buttons and hands the children to a
 * row layout, which gives them this widget as parent. A press goes through undoTapped or
 * doneTapped to a callback the owner may set at any time. The text and visibility of the parts are
 * changed from outside through the accessors.
 */
#include "tools/measure/MeasureHUDView.h"

#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/DesignIcons.h"
#include "design/VexaIconView.h"
#include "strings/Strings.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

namespace davu {

MeasureHUDView::MeasureHUDView(QWidget* parent)
    : QWidget(parent), m_icon(new VexaIconView), m_label(new DSLabel), m_undoButton(new QToolButton),
      m_doneButton(new QPushButton)
{
    // Keeps the area outside the rounded corners transparent, since paintEvent fills the rounded
    // shape alone.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);

    m_icon->setImage(systemSymbolImage(QStringLiteral("ruler"), 13, SystemIcons::Weight::semibold));
    m_icon->setTintColor(DSPalette::textSecondary());
    m_icon->setFixedSize(18, 18);

    m_label->setLineBreak(DSLabel::LineBreak::truncateTail);
    // With the tail truncated and the width allowed to shrink, a long text gives way before the
    // fixed-size buttons do.
    m_label->setCompressible(true);
    QSizePolicy labelPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    labelPolicy.setHorizontalStretch(1);
    m_label->setSizePolicy(labelPolicy);

    const QString undoText = Strings::measureUndoPoint();
    const IconImage undoImage =
        systemSymbolImage(QStringLiteral("arrow.uturn.backward.circle"), 15, SystemIcons::Weight::regular, undoText);
    // Without an image the button stays empty but keeps its tool tip and accessible name.
    if (!undoImage.isNull())
        m_undoButton->setIcon(QIcon(QPixmap::fromImage(undoImage.toImage(QSizeF(18, 18), 2))));
    m_undoButton->setIconSize(QSize(18, 18));
    m_undoButton->setAutoRaise(true);
    m_undoButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_undoButton->setToolTip(undoText);
    m_undoButton->setAccessibleName(undoText);
    m_undoButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_undoButton, &QToolButton::clicked, this, [this] { undoTapped(); });

    m_doneButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_doneButton->setAttribute(Qt::WA_MacSmallSize);
    connect(m_doneButton, &QPushButton::clicked, this, [this] { doneTapped(); });

    // Hidden widgets take no room in a Qt layout, so a hidden button frees
    // its space for the text.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 6, 10, 6);
    row->setSpacing(8);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    row->addWidget(m_undoButton, 0, Qt::AlignVCenter);
    row->addWidget(m_doneButton, 0, Qt::AlignVCenter);

    setMinimumHeight(hudMinimumHeight);
    setMaximumWidth(hudMaximumWidth);
}

void MeasureHUDView::undoTapped()
{
    // Calling an empty std::function throws, so a press before the callback is set must do
    // nothing.
    if (onUndoVertex)
        onUndoVertex();
}

void MeasureHUDView::doneTapped()
{
    if (onFinish)
        onFinish();
}

void MeasureHUDView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // At the minimum height of 36 the radius of 18 makes the ends half circles; a taller strip
    // gets straight pieces between the corners.
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    QColor fill = DSPalette::surface().current();
    // The transparency applies to the fill alone; the border and the children keep their own
    // opacity.
    fill.setAlphaF(0.92);
    painter.fillPath(shape, fill);
    QColor edge = DSPalette::border().current();
    painter.setPen(QPen(edge, 1));
    painter.drawPath(shape);
}

} // namespace davu
