#include "app/EditorViewController.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/ui/PageView.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace davu {

EditorViewController::EditorViewController(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pageView = new PageView(this);
    layout->addWidget(m_pageView);
    m_emptyLabel = new QLabel(this);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->hide();
    layout->addWidget(m_emptyLabel);
}

EditorViewController::~EditorViewController() = default;

void EditorViewController::setPendingDocument(PdfDocument document)
{
    m_pendingDocument = std::move(document);
    m_hasPending = true;
}

void EditorViewController::loadPendingDocument()
{
    if (!m_hasPending)
        return;
    m_hasPending = false;
    m_document = std::move(m_pendingDocument);
    m_pendingDocument = {};
    if (m_document.isNull()) {
        // Never bind an unreadable file: a later save must not overwrite it.
        m_pdfFileURL.clear();
        m_pageView->hide();
        m_emptyLabel->show();
    } else {
        m_pageView->setDocument(m_document);
        m_pageView->show();
        m_emptyLabel->hide();
    }
    m_loaded = true;
    if (launchAction) {
        const EditorLaunchAction action = *launchAction;
        launchAction.reset();
        applyLaunchAction(action);
    }
}

void EditorViewController::applyLaunchAction(const EditorLaunchAction& action)
{
    QPointer<EditorViewController> self(this);
    Dispatch::toMain(this, [self, action] {
        if (self)
            self->runLaunchAction(action);
    });
}

void EditorViewController::runLaunchAction(const EditorLaunchAction& action)
{
    if (onLaunchAction)
        onLaunchAction(action);
}

void EditorViewController::markEdited()
{
    if (m_hasEdits)
        return;
    m_hasEdits = true;
    emit editedChanged(true);
}

void EditorViewController::markSaved()
{
    if (!m_hasEdits)
        return;
    m_hasEdits = false;
    emit editedChanged(false);
}

bool EditorViewController::closeCheck() { return true; }

void EditorViewController::saveOnQuit()
{
    if (!m_hasEdits)
        return;
    davuLog("[Editor]", "unsaved edits of %s are kept in memory only", qPrintable(m_pdfFileURL));
}

} // namespace davu
