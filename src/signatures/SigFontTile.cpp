/*
 * Paints a selectable tile with a caption and a sample text in one signature font. setPreview
 * picks the face and caption for the text once; each paint then shrinks that face until the text
 * fits the current tile, so resizing needs no further call. Until a preview text is set, only the
 * font's own name is shown. The background is white in every appearance.
 */
#include "signatures/SigFontTile.h"

#include "design/DSFont.h"
#include "design/DSPalette.h"
#include "design/DesignAccessibility.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"

#include <QFontMetricsF>

#include <cmath>
#include <QMouseEvent>
#include <QPainter>

namespace davu {
namespace {

const QColor& lightTileBorder()
{
    static const QColor c = QColor::fromRgbF(0.902f, 0.91f, 0.925f);
    return c;
}

const QColor& captionGrey()
{
    static const QColor c = QColor::fromRgbF(0.604f, 0.631f, 0.675f);
    return c;
}

} // namespace

SigFontTile::SigFontTile(const SignatureFonts::Font& font, QWidget* parent)
    : QWidget(parent), m_font(font), m_caption(font.name)
{
    resize(170, 60);
    // The height is fixed, while the width may vary from 120 upwards; 170 is just the starting
    // value.
    setFixedHeight(60);
    setMinimumWidth(120);
    setAccessibleName(font.name);
    setAccessibleRole(this, QAccessible::RadioButton);
    setCursor(Qt::PointingHandCursor);
    redrawOnAppearanceChange(this);
}

void SigFontTile::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void SigFontTile::setPreview(const QString& text, const QColor& color)
{
    m_previewText = text;
    m_previewColor = color;
    // The caption goes by the text as well as the tile's font, and the accessible name below
    // follows it.
    m_caption = text.isEmpty() ? m_font.name : SignatureFonts::textFontName(text, m_font.id);
    m_face = SignatureFonts::textFont(text, m_font.id, 22);
    setAccessibleName(m_caption);
    setAccessibleDescription(text);
    update();
}

bool SigFontTile::accessibilityPerformPress()
{
    if (onClick)
        onClick();
    return true;
}

int SigFontTile::fittedPointSize(const QString& text, const SignatureFonts::Font& font, const QSizeF& area)
{
    const QFont face = SignatureFonts::textFont(text, font.id, 22);
    // Gives the size on the 22-to-9 scale rather than the face's real one. If the face came back
    // at 26.4 points and 13.2 fits, the result is 22 × 13.2 / 26.4 = 11.
    return int(std::lround(22 * fittedFont(text, face, area).pointSizeF() / face.pointSizeF()));
}

QFont SigFontTile::fittedFont(const QString& text, const QFont& face, const QSizeF& area)
{
    QFont sized = face;
    // Tries the largest size first and returns the first that fits. Steps are proportions of the
    // given face, so one that is not exactly 22 points keeps its relation to the others.
    for (int size = 22; size >= 9; --size) {
        sized.setPointSizeF(face.pointSizeF() * size / 22);
        const QFontMetricsF metrics(sized);
        const QRectF box = metrics.boundingRect(text);
        // The width must fit fully, but the height may exceed the area by 6 points.
        if (metrics.horizontalAdvance(text) <= area.width() && box.height() <= area.height() + 6)
            return sized;
    }
    // Reached when nothing fits: the text keeps size 9 and may run past the area.
    return sized;
}

void SigFontTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // The inset is half the pen width, 1 for the selected 2-point outline and 0.5 otherwise, so
    // the stroke stays inside the widget.
    const QRectF face = QRectF(rect()).adjusted(m_selected ? 1 : 0.5, m_selected ? 1 : 0.5, m_selected ? -1 : -0.5,
                                                m_selected ? -1 : -0.5);
    p.setBrush(Qt::white);
    if (m_selected)
        p.setPen(QPen(resolvedCGColor(this, DSPalette::accent()), 2));
    else if (viewAppearance(this) == Appearance::light)
        p.setPen(QPen(lightTileBorder(), 1));
    else
        p.setPen(Qt::NoPen);
    p.drawRoundedRect(face, 10, 10);

    p.setPen(captionGrey());
    p.setFont(DSFont::system(10.5, QFont::Medium));
    const QFontMetricsF captionMetrics(p.font());
    // drawText at a point takes the baseline, so adding the ascent puts the top of the line at y =
    // 5.
    p.drawText(QPointF(8, 5 + captionMetrics.ascent()), m_caption);

    if (!m_previewText.isEmpty()) {
        // Starts below the caption; a 170 × 60 tile leaves 154 × 38.
        const QRectF area(8, 18, width() - 16, height() - 22);
        const QFont font = fittedFont(m_previewText, m_face, area.size());
        p.setFont(font);
        p.setPen(m_previewColor);
        const QFontMetricsF metrics(font);
        const double w = metrics.horizontalAdvance(m_previewText);
        // Uses the font's line height, not the outline of the letters, so the baseline does not
        // shift with the text typed. With ascent 20 and descent 6 around a centre of 37, the line
        // starts at 24 and the baseline is 44.
        const double h = metrics.ascent() + metrics.descent();
        p.drawText(QPointF(area.center().x() - w / 2, area.center().y() - h / 2 + metrics.ascent()), m_previewText);
    }

    if (m_selected) {
        // Drawn last, so the badge lies over any caption or sample text reaching the top right
        // corner.
        const QRectF circle(width() - 24, 6, 18, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(resolvedCGColor(this, DSPalette::accent()));
        p.drawEllipse(circle);
        const IconImage check = iconImageForID(QStringLiteral("sig-check"));
        if (!check.isNull()) {
            const QRectF mark = circle.adjusted(3, 3, -3, -3);
            // Rendered for the screen's pixel ratio to stay sharp. If the icon is missing, the
            // plain circle still marks the selection.
            p.drawImage(mark, check.toImage(mark.size(), devicePixelRatioF(), QColor(Qt::white)));
        }
    }
}

void SigFontTile::mousePressEvent(QMouseEvent* event)
{
    // Acts on the press itself, not the release, and ignores other buttons.
    if (event->button() == Qt::LeftButton)
        accessibilityPerformPress();
}

} // namespace davu
