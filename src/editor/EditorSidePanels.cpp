/*
 * Lays the editor out as one row, with the pages taking whatever width the side panels leave. A
 * drag or reset on a handle comes in through its callbacks, is limited by the panel's range and by
 * the room beside the other panel, and ends in an apply function that sets the remembered number
 * and the widget widths together. Storing is a separate step, run when a drag ends. The inspector
 * and the annotation list share the right-hand place, and two flags decide which of them shows.
 */
#include "editor/EditorSidePanels.h"

#include "editor/panels/AnnotationListPanelView.h"

#include "design/DSPalette.h"
#include "design/DesignSettings.h"
#include "design/PanelResizeHandle.h"
#include "platform/core/Settings.h"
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
// Asks the palette for its colour at every paint instead of keeping one, so a repaint is enough to
// pick up a changed colour.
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
    m_annotationList = new AnnotationListPanelView(this);
    m_annotationList->hide();
    m_inspectorHandle = new PanelResizeHandle(PanelResizeHandle::Edge::rightPanel, this);
    m_inspectorHandle->setFixedWidth(6);

    row->addWidget(m_navContainer);
    row->addWidget(m_navigatorHandle);
    // Only the pages have a stretch factor; the panels and handles have fixed widths, so resizing
    // the window changes the pages alone.
    row->addWidget(center, 1);
    row->addWidget(m_inspectorHandle);
    row->addWidget(m_inspector);
    // Both right-hand views sit in the row, but refreshRightPanel shows at most one, and a hidden
    // widget takes no room in the layout.
    row->addWidget(m_annotationList);

    // The callbacks hold a guarded pointer: one that runs after this widget is gone does nothing,
    // or reports a width of 0.
    QPointer<EditorSidePanels> self(this);
    m_navigatorHandle->currentWidth = [self] { return self ? self->m_navContainer->width() : 0.0; };
    m_navigatorHandle->onResize = [self](qreal w) {
        if (self)
            self->resizeNavigator(w);
    };
    m_navigatorHandle->onResizeEnded = [self] {
        if (self)
            self->storeNavigatorWidth();
    };
    m_navigatorHandle->onReset = [self] {
        if (self)
            self->resetNavigatorWidth();
    };
    m_inspectorHandle->currentWidth = [self] { return self ? self->m_inspector->width() : 0.0; };
    m_inspectorHandle->onResize = [self](qreal w) {
        if (self)
            self->resizeInspector(w);
    };
    m_inspectorHandle->onResizeEnded = [self] {
        if (self)
            self->storeInspectorWidth();
    };
    m_inspectorHandle->onReset = [self] {
        if (self)
            self->resizeInspector(inspectorDefault);
    };
    // The members already hold the stored widths; applying them here puts them on the widgets.
    applyNavigatorWidth(m_navigatorWidth);
    applyInspectorWidth(m_inspectorWidth);
    setInspectorVisible(storedInspectorVisible());
}

// The panels' widths as shown are the preferred ones (fixed widths), which
// also hold before the first layout.
double EditorSidePanels::navigatorRoom() const
{
    // A hidden inspector takes nothing. With a 1000 wide window and the inspector at 240, the room
    // is 1000 - 240 - 320 = 440. In a small window the result can fall below the panel's minimum
    // or under zero, which the callers handle.
    return width() - (m_inspectorVisible ? m_inspectorWidth : 0.0) - minimumPageWidth;
}

double EditorSidePanels::inspectorRoom() const
{
    return width() - (m_navigatorVisible ? m_navigatorWidth : 0.0) - minimumPageWidth;
}

void EditorSidePanels::resizeNavigator(double requested)
{
    if (!m_navigatorVisible || !std::isfinite(requested))
        return;
    // The minimum is applied last, so it wins over the room. With a room of 340, a request for 380
    // gives 340; with a room of 140 it gives 200. std::clamp would not do here, because its upper
    // bound may not lie below its lower one. Rounding keeps the remembered width equal to the
    // widget's whole pixels.
    applyNavigatorWidth(std::round(std::max(navigatorMin, std::min({requested, navigatorMax, navigatorRoom()}))));
}

void EditorSidePanels::resetNavigatorWidth()
{
    if (!m_navigatorVisible)
        return;
    const double room = navigatorRoom();
    // The default of 232 if it fits, otherwise what there is: a room of 210 gives 210, one of 180
    // gives the minimum of 200.
    applyNavigatorWidth(room >= navigatorDefault ? navigatorDefault : std::round(std::max(navigatorMin, room)));
}

void EditorSidePanels::resizeInspector(double requested)
{
    if (!std::isfinite(requested))
        return;
    // Same order of limits as for the navigator. A reset also comes through here: asking for 240
    // with a room of 228 gives the minimum of 230.
    applyInspectorWidth(std::round(std::max(inspectorMin, std::min({requested, inspectorMax, inspectorRoom()}))));
}

void EditorSidePanels::storeNavigatorWidth() const
{
    Settings::shared().setNumber(QString::fromLatin1(navigatorWidthKey), m_navigatorWidth);
}

void EditorSidePanels::storeInspectorWidth() const
{
    Settings::shared().setNumber(QString::fromLatin1(inspectorWidthKey), m_inspectorWidth);
}

void EditorSidePanels::applyNavigatorWidth(double width)
{
    m_navigatorWidth = width;
    m_navContainer->setFixedWidth(int(std::lround(width)));
}

void EditorSidePanels::applyInspectorWidth(double width)
{
    m_inspectorWidth = width;
    m_inspector->setFixedWidth(int(std::lround(width)));
    // The list gets the inspector's width too, so switching between them does not move the pages.
    m_annotationList->setFixedWidth(int(std::lround(width)));
}

void EditorSidePanels::setNavigatorVisible(bool visible)
{
    // The width is left alone, so the panel comes back as wide as it was; inspectorRoom leaves it
    // out while it is hidden.
    m_navigatorVisible = visible;
    m_navContainer->setVisible(visible);
    m_navigatorHandle->setVisible(visible);
}

void EditorSidePanels::setInspectorVisible(bool visible, bool persist)
{
    // Set before refreshRightPanel, which reads it.
    m_inspectorVisible = visible;
    m_inspectorHandle->setVisible(visible);
    refreshRightPanel();
    if (persist)
        Settings::shared().setBoolean(QString::fromLatin1(inspectorVisibleKey), visible);
}

void EditorSidePanels::setAnnotationListVisible(bool visible)
{
    // With the right panel hidden this only notes the choice, which takes effect when the panel
    // opens.
    m_annotationListVisible = visible;
    refreshRightPanel();
}

void EditorSidePanels::toggleAnnotationList()
{
    if (!m_inspectorVisible) {
        // The flag is set directly because setInspectorVisible refreshes the panel anyway; going
        // through the setter would refresh it twice.
        m_annotationListVisible = true;
        setInspectorVisible(true, true);
    } else {
        setAnnotationListVisible(!m_annotationListVisible);
    }
}

void EditorSidePanels::refreshRightPanel()
{
    const bool list = m_inspectorVisible && m_annotationListVisible;
    m_inspector->setVisible(m_inspectorVisible && !list);
    m_annotationList->setVisible(list);
    // Reloaded on every refresh that leaves the list showing, even if it was showing before.
    if (list)
        m_annotationList->reload();
}

void EditorSidePanels::showPageCount(int pages)
{
    if (m_navigatorPlaceholder)
        m_navigatorPlaceholder->setText(Strings::navPagesTab() + QStringLiteral("\n") + QString::number(pages));
}

void EditorSidePanels::setNavigator(QWidget* navigator)
{
    QLayout* layout = m_navContainer->layout();
    // Deleting a layout item does not delete its widget, so both are deleted. The stretch has no
    // widget, and deleting null does nothing.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The label was deleted above; showPageCount tests this pointer and ignores later counts.
    m_navigatorPlaceholder = nullptr;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigator);
}

} // namespace davu
