#pragma once
// Reading commands of one editor: the text selected on the pages, Copy, and
// the document's links to the outside.
#include <QObject>
#include <QString>

#include <optional>

namespace davu {

class EditorCommands;
class EditorEditCommands;
class PageView;

class EditorReadingCommands : public QObject {
    Q_OBJECT
public:
    EditorReadingCommands(const PageView& pageView, EditorEditCommands& edits, QObject* parent = nullptr);
    // Registers Copy, which copies the selected annotations or page text.
    void registerCommands(EditorCommands& commands);

    // The text selected on the pages, trimmed; none when nothing is left.
    std::optional<QString> selectedPageText() const;
    // The body of Copy: the selected annotations, else the selected page text
    // as plain text, replacing what the clipboard held.
    void copySelection();
    // A document link leading outside: web and mail addresses open in the
    // user's applications, any other address is only shown.
    void openExternalLink(const QString& uri);

signals:
    void toastRequested(const QString& message);

private:
    const PageView& m_pageView;
    EditorEditCommands& m_edits;
};

} // namespace davu
