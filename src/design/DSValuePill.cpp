#include "design/DSValuePill.h"

#include "design/DSFont.h"
#include "design/LayerHelpers.h"
#include "design/Theme.h"

#include <QHBoxLayout>

namespace davu {

DSValuePill::DSValuePill(const QString& text, QWidget* parent) : DSLayerView(parent), m_label(new DSLabel)
{
    m_label->setFont(DSFont::monospacedDigit(12, QFont::Bold));
    m_label->setTextColor(DSPalette::accent());
    m_label->setLineBreak(DSLabel::LineBreak::truncateTail);
    m_label->setCompressible(false);
    layer().setCornerRadius(7);
    ThemeCenter::shared().registerView(this, QStringLiteral("bg"),
                                       [](QWidget* v) { applyLayerBackground(v, DSPalette::accentSoft()); });
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(8, 3, 8, 3);
    lay->addWidget(m_label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(text);
}

void DSValuePill::setText(const QString& text)
{
    m_label->setText(text);
    // A pill not yet placed shows with the widget it is placed in: shown
    // now, it would be a window of its own for a moment.
    if (parentWidget() || text.isEmpty())
        setHidden(text.isEmpty());
    else
        setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    updateGeometry();
}

} // namespace davu
