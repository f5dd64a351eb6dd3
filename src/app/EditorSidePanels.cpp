/*
 * Lays the editor out as one row: navigator, its handle, the center widget, the inspector's
 * handle, the inspector. Each drag handle reads the width held here and reports back through
 * callbacks, which end in setNavigatorWidth or setInspectorWidth. Those setters clamp the value,
 * resize the panel and write the setting only when asked. The left panel starts with a page-count
 * label, which setNavigator replaces with the real navigator.
 */
#include "app/EditorSidePanels.h"

#include "design/DSPalette.h"
#include "design/DesignSettings.h"
#include "design/PanelResizeHandle.h"
#include "inspector/SwatchInspectorView.h"
#include "strings/Strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace davu {

namespace {
// Paints the surface color itself and asks the palette at each paint, so a repaint after a palette
// change picks up the new color.
class PanelSurface : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), DSPalette::surface().current());
    }
};
} // namespace

EditorSidePanels::EditorSidePanels(QWidget* center, QWidget* parent)
    : QWidget(parent)
    , m_navigatorWidth(storedPanelWidth(QString::fromLatin1(navigatorWidthKey), navigatorDefault, navigatorMin,
                                        navigatorMax))
    , m_inspectorWidth(storedPanelWidth(QString::fromLatin1(inspectorWidthKey), inspectorDefault, inspectorMin,
                                        inspectorMax))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_navContainer = new PanelSurface(this);
    auto* navLayout = new QVBoxLayout(m_navContainer);
    navLayout->setContentsMargins(16, 16, 16, 16);
    m_navigatorPlaceholder = new QLabel(Strings::navPagesTab(), m_navContainer);
    m_navigatorPlaceholder->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    navLayout->addWidget(m_navigatorPlaceholder);
    navLayout->addStretch(1);
    m_navigatorHandle = new PanelResizeHandle(PanelResizeHandle::Edge::leftPanel, this);
    m_navigatorHandle->setFixedWidth(6);

    m_inspector = new SwatchInspectorView(this);
    m_inspectorHandle = new PanelResizeHandle(PanelResizeHandle::Edge::rightPanel, this);
    m_inspectorHandle->setFixedWidth(6);

    row->addWidget(m_navContainer);
    row->addWidget(m_navigatorHandle);
    // The only stretch factor in the row: the side panels have fixed widths, so the center takes
    // whatever is left when the window or a panel changes size.
    row->addWidget(center, 1);
    row->addWidget(m_inspectorHandle);
    row->addWidget(m_inspector);

    // The callbacks live in the handles, so they hold this widget weakly and do nothing, or report
    // a width of 0, once it is gone.
    QPointer<EditorSidePanels> self(this);
    m_navigatorHandle->currentWidth = [self] { return self ? self->m_navigatorWidth : 0.0; };
    // A drag step only resizes. The setting is written once, when the drag ends or the handle is
    // reset, not for every mouse move.
    m_navigatorHandle->onResize = [self](qreal w) {
        if (self)
            self->setNavigatorWidth(w, false);
    };
    m_navigatorHandle->onResizeEnded = [self] {
        if (self)
            self->setNavigatorWidth(self->m_navigatorWidth, true);
    };
    m_navigatorHandle->onReset = [self] {
        if (self)
            self->setNavigatorWidth(navigatorDefault, true);
    };
    m_inspectorHandle->currentWidth = [self] { return self ? self->m_inspectorWidth : 0.0; };
    m_inspectorHandle->onResize = [self](qreal w) {
        if (self)
            self->setInspectorWidth(w, false);
    };
    m_inspectorHandle->onResizeEnded = [self] {
        if (self)
            self->setInspectorWidth(self->m_inspectorWidth, true);
    };
    m_inspectorHandle->onReset = [self] {
        if (self)
            self->setInspectorWidth(inspectorDefault, true);
    };
    // The setters use the containers and the inspector, so they run after everything is built.
    // Passing false avoids writing back the widths just read from the settings.
    setNavigatorWidth(m_navigatorWidth, false);
    setInspectorWidth(m_inspectorWidth, false);
    setInspectorVisible(storedInspectorVisible());
}

void EditorSidePanels::setNavigatorWidth(double width, bool store)
{
    // The unrounded width is kept, while the widget and the setting get whole numbers: 287.6 shows
    // and stores 288, and 150 becomes 200.
    m_navigatorWidth = std::clamp(width, navigatorMin, navigatorMax);
    m_navContainer->setFixedWidth(int(std::lround(m_navigatorWidth)));
    if (store)
        designsettings::writeInteger(QString::fromLatin1(navigatorWidthKey), std::lround(m_navigatorWidth));
}

void EditorSidePanels::setInspectorWidth(double width, bool store)
{
    m_inspectorWidth = std::clamp(width, inspectorMin, inspectorMax);
    m_inspector->setFixedWidth(int(std::lround(m_inspectorWidth)));
    if (store)
        designsettings::writeInteger(QString::fromLatin1(inspectorWidthKey), std::lround(m_inspectorWidth));
}

void EditorSidePanels::setNavigatorVisible(bool visible)
{
    m_navigatorVisible = visible;
    m_navContainer->setVisible(visible);
    m_navigatorHandle->setVisible(visible);
}

void EditorSidePanels::setInspectorVisible(bool visible)
{
    m_inspectorVisible = visible;
    m_inspector->setVisible(visible);
    m_inspectorHandle->setVisible(visible);
}

void EditorSidePanels::showPageCount(int pages)
{
    // Does nothing once setNavigator has removed the label.
    if (m_navigatorPlaceholder)
        m_navigatorPlaceholder->setText(Strings::navPagesTab() + QStringLiteral("\n") + QString::number(pages));
}

void EditorSidePanels::setNavigator(QWidget* navigator)
{
    QLayout* layout = m_navContainer->layout();
    // Empties the panel, deleting the widgets it held; the stretch item has no widget, and
    // deleting null is harmless. A second call therefore deletes the previous navigator, so the
    // one passed in must not already be in the panel.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The label was deleted in the loop, and a stale pointer here would be used by showPageCount.
    m_navigatorPlaceholder = nullptr;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigator);
}

} // namespace davu
