// Reading: the page indicator, the keyboard focus on the pages, and the
// reading commands (page text selection, Copy, links to the outside).
#include "editor/EditorViewController.h"
#include "editor/EditorReadingCommands.h"
#include "editor/EditorToolActivation.h"

#include "editor/EditorChrome.h"
#include "model/AnnotationStore.h"
#include "platform/ui/PageView.h"
#include "tools/controllers/InteractionView.h"

#include <QPointer>
#include <QTimer>

namespace davu {

void EditorViewController::wireReading()
{
    m_reading = std::make_unique<EditorReadingCommands>(*m_pageView, *m_edits);
    connect(m_reading.get(), &EditorReadingCommands::toastRequested, this, &EditorViewController::showToast);
    QPointer<EditorViewController> self(this);
    // A new document of the same page count may leave the current page as
    // it was, so the indicator also follows every move of the pages.
    auto indicate = [this] { m_chrome->setPageIndicator(m_pageView->currentPage().value_or(-1), m_pageView->pageCount()); };
    connect(m_pageView, &PageView::currentPageChanged, this, indicate);
    connect(m_pageView, &PageView::scrolled, this, indicate);
    m_interaction->onOpenExternalLink = [self](const QString& uri) {
        if (self)
            self->m_reading->openExternalLink(uri);
    };
    connect(&m_session.store->undoManager(), &UndoManager::changed, this,
            &EditorViewController::refreshUndoRedoButtons);
    connect(m_chrome, &EditorChrome::undoWanted, this, [this] { activation().undo(); });
    connect(m_chrome, &EditorChrome::redoWanted, this, [this] { activation().redo(); });
}

void EditorViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Keys reach the pages from the start, without a click on them first.
    QPointer<InteractionView> interaction(m_interaction);
    QTimer::singleShot(0, this, [interaction] {
        if (interaction && interaction->isVisible())
            interaction->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace davu
