#include "inspector/SwatchInspectorView.h"

#include "design/DSButton.h"
#include "design/DSSectionCard.h"
#include "design/DSSliderCell.h"
#include "design/DSStackView.h"
#include "design/RoundIconButton.h"
#include "inspector/InspectorGlyphTile.h"
#include "inspector/InspectorGlyphs.h"
#include "inspector/StrokePreviewView.h"
#include "inspector/SwatchButton.h"
#include "inspector/SwatchCustomButton.h"
#include "strings/Strings.h"

#include <QHBoxLayout>

namespace davu {

namespace {

enum class RowDistribution { equalSpacing, fillEqually };

DSStackView* verticalStack(int spacing)
{
    auto* s = new DSStackView(DSStackView::Orientation::vertical);
    s->setSpacing(spacing);
    s->setAlignment(DSStackView::Alignment::leading);
    return s;
}

// One horizontal row of items at the full width of its stack.
QWidget* tileRow(const std::vector<QWidget*>& items, RowDistribution distribution, int spacing)
{
    auto* row = new QWidget;
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(spacing);
    for (size_t i = 0; i < items.size(); ++i) {
        if (distribution == RowDistribution::equalSpacing) {
            if (i > 0)
                lay->addStretch(1);
            lay->addWidget(items[i], 0, Qt::AlignVCenter);
        } else {
            items[i]->setSizePolicy(QSizePolicy::Ignored, items[i]->sizePolicy().verticalPolicy());
            lay->addWidget(items[i], 1);
        }
    }
    return row;
}

// Items in rows of n, the last row padded with empty placeholders one point high.
QWidget* grid(std::vector<QWidget*> items, int n, std::optional<int> itemWidth, RowDistribution distribution,
              int rowSpacing, int outerSpacing)
{
    auto* outer = verticalStack(outerSpacing);
    for (size_t start = 0; start < items.size(); start += size_t(n)) {
        std::vector<QWidget*> chunk(items.begin() + qsizetype(start),
                                    items.begin() + qsizetype(std::min(items.size(), start + size_t(n))));
        while (chunk.size() < size_t(n)) {
            auto* placeholder = new QWidget;
            placeholder->setFixedHeight(1);
            chunk.push_back(placeholder);
        }
        if (itemWidth)
            for (QWidget* item : chunk)
                item->setFixedWidth(*itemWidth);
        addFullWidthArrangedSubview(tileRow(chunk, distribution, rowSpacing), outer);
    }
    return outer;
}

template <typename T>
std::vector<QWidget*> widgets(const std::vector<T*>& list)
{
    return std::vector<QWidget*>(list.begin(), list.end());
}

} // namespace

QWidget* SwatchInspectorView::makeContent(ToolOptionSection section)
{
    QPointer<SwatchInspectorView> self(this);
    switch (section) {
    case ToolOptionSection::textColor: return makeColorRow(0);
    case ToolOptionSection::color: return makeColorRow(1);
    case ToolOptionSection::fillColor: return makeColorRow(2);
    case ToolOptionSection::borderStyle: return makeBorderRow();
    case ToolOptionSection::hatchPattern: return makeHatchRow();
    case ToolOptionSection::arrowEnd: return makeArrowRow();
    case ToolOptionSection::thickness: return makeThicknessRow();
    case ToolOptionSection::noteIcon: return makeNoteIconGrid();
    case ToolOptionSection::fontName: return makeFontGrid();
    case ToolOptionSection::fontSize: return makeFontSizeRow();
    case ToolOptionSection::fontWeight: return makeTextStyleRow();
    case ToolOptionSection::textAlignment: return makeAlignmentRows();
    case ToolOptionSection::measureScale:
        m_measureScaleButton = new DSButton(QStringLiteral("1:100"), QStringLiteral("measure-scale"),
                                            DSButton::Style::outline, false,
                                            [self] { if (self) self->requestMeasureScale(); }, 32);
        // A calibrated scale reads longer than the panel is wide.
        m_measureScaleButton->setTitleWraps(true);
        return m_measureScaleButton;
    case ToolOptionSection::chartEdit:
        return new DSButton(Strings::chartEditTitle() + QStringLiteral("…"), QStringLiteral("chart"),
                            DSButton::Style::outline, false, [self] { if (self) self->requestChartEdit(); }, 32);
    case ToolOptionSection::opacity:
        m_opacity->setRange(0.1, 1.0);
        m_opacity->setTracking(true);
        QObject::connect(m_opacity, &DSSliderCell::doubleValueChanged, this, [this] { opacityChanged(); });
        QObject::connect(m_opacity, &QSlider::sliderReleased, this, [this] { endSliderGesture(); });
        return m_opacity;
    case ToolOptionSection::audioPlay:
    case ToolOptionSection::fileOpen: break;
    }
    return nullptr;
}

QWidget* SwatchInspectorView::makeColorRow(int kind)
{
    QPointer<SwatchInspectorView> self(this);
    std::vector<SwatchButton*> list;
    if (kind == 2)
        list.push_back(new SwatchButton(std::nullopt, [self](const std::optional<QString>&) {
            if (self)
                self->setFillColor(std::nullopt);
        }));
    for (const QString& hex : inspectorPalette())
        list.push_back(new SwatchButton(hex, [self, kind](const std::optional<QString>& c) {
            if (self)
                self->swatchPicked(kind, c);
        }));
    (kind == 0 ? m_textColorSwatches : kind == 1 ? m_strokeSwatches : m_fillSwatches) = list;
    SwatchCustomButton* custom = customButton(kind);
    custom->onClick = [self, kind] {
        if (self)
            self->openColorPanel(self->customButton(kind), kind);
    };
    std::vector<QWidget*> items = widgets(list);
    items.push_back(custom);
    return grid(items, 5, 24, RowDistribution::equalSpacing, 4, 10);
}

QWidget* SwatchInspectorView::makeBorderRow()
{
    QPointer<SwatchInspectorView> self(this);
    const std::pair<BorderStyle, const QString& (*)()> styles[] = {
        {BorderStyle::solid, &Strings::borderSolid},     {BorderStyle::dashed, &Strings::borderDashed},
        {BorderStyle::dotted, &Strings::borderDotted},   {BorderStyle::dashDot, &Strings::borderDashDot},
        {BorderStyle::dashDotDot, &Strings::borderDashDotDot}};
    m_borderTiles.clear();
    int index = 0;
    for (const auto& [style, tip] : styles) {
        const BorderStyle s = style;
        m_borderTiles.push_back(new InspectorGlyphTile(
            [s](QPainter& p, const QRectF& r, const QColor& c) { drawBorderGlyph(p, s, r, c); }, tip(), 30,
            [self, index] { if (self) self->pickBorderStyle(index); }));
        ++index;
    }
    return tileRow(widgets(m_borderTiles), RowDistribution::fillEqually, 6);
}

QWidget* SwatchInspectorView::makeHatchRow()
{
    QPointer<SwatchInspectorView> self(this);
    const std::pair<HatchPattern, const QString& (*)()> patterns[] = {
        {HatchPattern::none, &Strings::hatchNone},           {HatchPattern::horizontal, &Strings::hatchHorizontal},
        {HatchPattern::vertical, &Strings::hatchVertical},   {HatchPattern::diagonal, &Strings::hatchDiagonal},
        {HatchPattern::crosshatch, &Strings::hatchCrosshatch}, {HatchPattern::dots, &Strings::hatchDots}};
    m_hatchTiles.clear();
    int index = 0;
    for (const auto& [pattern, tip] : patterns) {
        const HatchPattern h = pattern;
        m_hatchTiles.push_back(new InspectorGlyphTile(
            [h](QPainter& p, const QRectF& r, const QColor& c) { drawHatchGlyph(p, h, r, c); }, tip(), 28,
            [self, index] { if (self) self->pickHatchPattern(index); }));
        ++index;
    }
    return tileRow(widgets(m_hatchTiles), RowDistribution::fillEqually, 5);
}

QWidget* SwatchInspectorView::makeArrowRow()
{
    QPointer<SwatchInspectorView> self(this);
    const std::pair<ArrowEndStyle, const QString& (*)()> ends[] = {{ArrowEndStyle::none, &Strings::arrowNone},
                                                                   {ArrowEndStyle::singleEnd, &Strings::arrowSingle},
                                                                   {ArrowEndStyle::doubleEnd, &Strings::arrowDouble}};
    m_arrowTiles.clear();
    int index = 0;
    for (const auto& [end, tip] : ends) {
        const ArrowEndStyle e = end;
        m_arrowTiles.push_back(new InspectorGlyphTile(
            [e](QPainter& p, const QRectF& r, const QColor& c) { drawArrowGlyph(p, e, r, c); }, tip(), 30,
            [self, index] { if (self) self->pickArrowEnd(index); }));
        ++index;
    }
    return tileRow(widgets(m_arrowTiles), RowDistribution::fillEqually, 6);
}

QWidget* SwatchInspectorView::makeThicknessRow()
{
    m_thickness->setRange(0.5, 20);
    m_thickness->setTracking(true);
    QObject::connect(m_thickness, &DSSliderCell::doubleValueChanged, this, [this] { thicknessChanged(); });
    QObject::connect(m_thickness, &QSlider::sliderReleased, this, [this] { endSliderGesture(); });
    m_strokePreview->setFixedHeight(22);
    auto* stack = verticalStack(8);
    addFullWidthArrangedSubview(m_thickness, stack);
    addFullWidthArrangedSubview(m_strokePreview, stack);
    return stack;
}

QWidget* SwatchInspectorView::makeNoteIconGrid()
{
    QPointer<SwatchInspectorView> self(this);
    m_noteTiles.clear();
    for (int i = 0; i < 16; ++i) {
        const auto icon = NoteIconType(i);
        m_noteTiles.push_back(new InspectorGlyphTile(
            QStringLiteral("note-") + QString::fromLatin1(EnumNames<NoteIconType>::names[i]), displayName(icon), 27,
            [self, i] { if (self) self->pickNoteIcon(i); }));
    }
    return grid(widgets(m_noteTiles), 6, 27, RowDistribution::equalSpacing, 4, 6);
}

QWidget* SwatchInspectorView::makeFontGrid()
{
    QPointer<SwatchInspectorView> self(this);
    m_fontTiles.clear();
    int index = 0;
    for (const QString& name : inspectorFonts()) {
        m_fontTiles.push_back(new InspectorGlyphTile(
            [name](QPainter& p, const QRectF& r, const QColor& c) { drawFontSample(p, name, r, c); }, name, 28,
            [self, index] { if (self) self->pickFont(index); }));
        ++index;
    }
    return grid(widgets(m_fontTiles), 2, std::nullopt, RowDistribution::fillEqually, 6, 6);
}

QWidget* SwatchInspectorView::makeFontSizeRow()
{
    QPointer<SwatchInspectorView> self(this);
    m_fontSize->setRange(8, 72);
    m_fontSize->setTracking(true);
    QObject::connect(m_fontSize, &DSSliderCell::doubleValueChanged, this, [this] { fontSizeChanged(); });
    QObject::connect(m_fontSize, &QSlider::sliderReleased, this, [this] { endSliderGesture(); });
    auto* minus = new RoundIconButton(QStringLiteral("minus"), Strings::editorZoomOutTip(),
                                      [self] { if (self) self->stepFontSize(-1); }, 24);
    auto* plus = new RoundIconButton(QStringLiteral("plus"), Strings::editorZoomInTip(),
                                     [self] { if (self) self->stepFontSize(+1); }, 24);
    // The zoom texts stay as accessibility labels only.
    minus->setToolTip(QString());
    plus->setToolTip(QString());
    auto* row = new QWidget;
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(8);
    lay->addWidget(minus, 0, Qt::AlignVCenter);
    lay->addWidget(m_fontSize, 1, Qt::AlignVCenter);
    lay->addWidget(plus, 0, Qt::AlignVCenter);
    return row;
}

QWidget* SwatchInspectorView::makeTextStyleRow()
{
    QPointer<SwatchInspectorView> self(this);
    m_boldTile = new InspectorGlyphTile([](QPainter& p, const QRectF& r, const QColor& c) { drawBoldGlyph(p, r, c); },
                                        Strings::inspectorBold(), 30, [self] { if (self) self->toggleBold(); });
    m_italicTile = new InspectorGlyphTile(
        [](QPainter& p, const QRectF& r, const QColor& c) { drawItalicGlyph(p, r, c); }, Strings::inspectorItalic(),
        30, [self] { if (self) self->toggleItalic(); });
    m_boldTile->setFixedWidth(52);
    m_italicTile->setFixedWidth(52);
    auto* row = new QWidget;
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(6);
    lay->addWidget(m_boldTile, 0, Qt::AlignVCenter);
    lay->addWidget(m_italicTile, 0, Qt::AlignVCenter);
    lay->addStretch(1);
    return row;
}

QWidget* SwatchInspectorView::makeAlignmentRows()
{
    QPointer<SwatchInspectorView> self(this);
    const QString& (*hTips[])() = {&Strings::alignLeft, &Strings::alignCenter, &Strings::alignRight};
    const QString& (*vTips[])() = {&Strings::alignTop, &Strings::alignMiddle, &Strings::alignBottom};
    m_alignTiles.clear();
    m_vAlignTiles.clear();
    for (int i = 0; i < 3; ++i) {
        m_alignTiles.push_back(new InspectorGlyphTile(
            [i](QPainter& p, const QRectF& r, const QColor& c) { drawAlignmentGlyph(p, i, r, c); }, hTips[i](), 30,
            [self, i] { if (self) self->pickTextAlignment(i); }));
        const auto position = TextVerticalAlignment(i);
        m_vAlignTiles.push_back(new InspectorGlyphTile(
            [position](QPainter& p, const QRectF& r, const QColor& c) {
                drawVerticalAlignmentGlyph(p, position, r, c);
            },
            vTips[i](), 30, [self, i] { if (self) self->pickVerticalAlignment(i); }));
    }
    auto* stack = verticalStack(6);
    addFullWidthArrangedSubview(tileRow(widgets(m_alignTiles), RowDistribution::fillEqually, 6), stack);
    addFullWidthArrangedSubview(tileRow(widgets(m_vAlignTiles), RowDistribution::fillEqually, 6), stack);
    return stack;
}

} // namespace davu
