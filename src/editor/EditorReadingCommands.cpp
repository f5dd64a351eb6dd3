/*
 * Puts the user's selection on the clipboard and decides which document links may be opened
 * outside the program. Copy's enabled test and its action both look at selected annotations first
 * and page text second, so the two agree on when there is something to copy.
 */
#include "editor/EditorReadingCommands.h"

#include "editor/EditorCallbackHandlers.h"
#include "editor/EditorCommands.h"
#include "editor/EditorEditCommands.h"
#include "platform/core/Log.h"
#include "platform/ui/PageView.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace davu {

EditorReadingCommands::EditorReadingCommands(const PageView& pageView, EditorEditCommands& edits,
                                             QObject* parent)
    : QObject(parent), m_pageView(pageView), m_edits(edits)
{
}

void EditorReadingCommands::registerCommands(EditorCommands& commands)
{
    commands.add(
        CommandId::copy, [this] { return !m_edits.selectedAnnotations().empty() || selectedPageText().has_value(); },
        [this] { copySelection(); });
}

std::optional<QString> EditorReadingCommands::selectedPageText() const
{
    // Whitespace alone counts as no selection: " a \n" gives "a", while " \n" gives none, so Copy
    // then depends on annotations alone.
    const QString text = m_pageView.textSelection().string().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

void EditorReadingCommands::copySelection()
{
    if (auto list = m_edits.selectedAnnotations(); !list.empty()) {
        m_edits.copyAnnotations(list);
        return;
    }
    const std::optional<QString> text = selectedPageText();
    if (!text)
        return;
    auto* data = new QMimeData;
    data->setText(*text);
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

void EditorReadingCommands::openExternalLink(const QString& uri)
{
    // StrictMode turns a malformed address into an invalid URL instead of letting Qt repair it.
    const QUrl url(uri, QUrl::StrictMode);
    if (EditorCallbackHandlers::isFollowableURL(url)) {
        QDesktopServices::openUrl(url);
        return;
    }
    // Other schemes can reach local files and shares: shown, never opened.
    davuLog("[Editor]", "Document link not opened: only http, https and mailto addresses are");
    emit toastRequested(uri);
}

} // namespace davu
