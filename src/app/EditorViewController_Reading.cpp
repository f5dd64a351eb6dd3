// Reading: the page indicator, the keyboard focus on the pages, the page
// text selection and its copy, and the document's links to the outside.
#include "app/EditorViewController.h"
#include "app/EditorEditCommands.h"

#include "app/EditorCallbackHandlers.h"
#include "app/EditorChrome.h"
#include "model/AnnotationStore.h"
#include "platform/core/Log.h"
#include "platform/ui/PageView.h"
#include "tools/InteractionView.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace davu {

void EditorViewController::wireReading()
{
    QPointer<EditorViewController> self(this);
    // A new document of the same page count may leave the current page as
    // it was, so the indicator also follows every move of the pages.
    auto indicate = [this] { m_chrome->setPageIndicator(m_pageView->currentPage().value_or(-1), m_pageView->pageCount()); };
    connect(m_pageView, &PageView::currentPageChanged, this, indicate);
    connect(m_pageView, &PageView::scrolled, this, indicate);
    m_interaction->onOpenExternalLink = [self](const QString& uri) {
        if (self)
            self->openExternalLink(uri);
    };
    connect(&m_session.store->undoManager(), &UndoManager::changed, this,
            &EditorViewController::refreshUndoRedoButtons);
    m_chrome->onUndo = [self] {
        if (self)
            self->undo();
    };
    m_chrome->onRedo = [self] {
        if (self)
            self->redo();
    };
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

std::optional<QString> EditorViewController::selectedPageText() const
{
    const QString text = m_pageView->textSelection().string().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

void EditorViewController::copySelection()
{
    if (auto list = m_edits->selectedAnnotations(); !list.empty()) {
        m_edits->copyAnnotations(list);
        return;
    }
    const std::optional<QString> text = selectedPageText();
    if (!text)
        return;
    auto* data = new QMimeData;
    data->setText(*text);
    QGuiApplication::clipboard()->setMimeData(data);
}

void EditorViewController::openExternalLink(const QString& uri)
{
    const QUrl url(uri, QUrl::StrictMode);
    if (EditorCallbackHandlers::isFollowableURL(url)) {
        QDesktopServices::openUrl(url);
        return;
    }
    // Other schemes can reach local files and shares: shown, never opened.
    davuLog("[Editor]", "Document link not opened: only http, https and mailto addresses are");
    showToast(uri);
}

} // namespace davu
