// The library's folder commands, its menus and opening entries.
#include "home/FileBrowserViewController.h"
#include "design/WidgetText.h"
#include "doctools/BlankDocument.h"
#include "home/info/FileInfoViewController.h"
#include "home/library/LibraryFiles.h"
#include "home/library/LibraryFolders.h"

#include "design/ClosureMenuItem.h"
#include "design/TextPromptSheet.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/ui/FileManagerReveal.h"
#include "strings/Strings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace davu {

namespace {
// Makes a path absolute and folds "." and "..", so "/home/a/../b/" becomes "/home/b". Symbolic
// links are kept as they are, since neither call resolves them.
QString standardized(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }
// The system's own words for a file-system error.
QString systemErrorText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }
} // namespace

std::optional<QString> FileBrowserViewController::promptForText(const QString& title, const QString& caption,
                                                                const QString& text,
                                                                std::optional<qsizetype> selectedLength)
{
    // The hook takes the sheet's place and is not told about selectedLength. Its answer is
    // trimmed, so a text of blanks arrives as an empty string, which newFolder() and renameEntry()
    // treat like a cancelled prompt.
    if (textPrompt) {
        auto answer = textPrompt(title, caption, text);
        if (answer)
            *answer = answer->trimmed();
        return answer;
    }
    TextPromptSheet sheet(title, caption, text);
    if (selectedLength)
        sheet.setSelectedLength(*selectedLength);
    // No value means cancelled, which stays distinct from an accepted but empty text; callers have
    // to check for both.
    if (sheet.runModal(window()) != TextPromptSheet::responseOK)
        return std::nullopt;
    return sheet.text();
}

void FileBrowserViewController::reportError(const QString& message)
{
    if (showError) {
        showError(message);
        return;
    }
    QMessageBox::warning(window(), QString(), message);
}

void FileBrowserViewController::newFolder()
{
    // The library home is an empty trail with no single folder behind it, so there is nowhere to
    // create one.
    if (m_trail.isEmpty())
        return;
    const auto name = promptForText(Strings::fbNewFolder(), Strings::fbFolderName(), Strings::fbNewFolder());
    if (!name || name->isEmpty())
        return;
    // A typed name is one folder inside this one, never a path elsewhere.
    if (!LibraryFiles::isAcceptableItemName(*name)) {
        reportError(Strings::format(Strings::fbInvalidName(), *name));
        return;
    }
    // QDir::filePath hands back an absolute name unchanged, so the name check above has to come
    // before this join.
    const QString path = QDir(m_trail.last()).filePath(*name);
    // mkdir refuses a name that is already taken, so no check is needed beforehand, unlike in
    // renameEntry(). The process's umask narrows the 0777 mode.
    if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0) {
        reportError(systemErrorText(errno));
        return;
    }
    reload();
}

void FileBrowserViewController::addFolder()
{
    std::optional<QString> folder;
    if (chooseFolder) {
        folder = chooseFolder();
    } else {
        QFileDialog dialog(window(), Strings::fbAddMessage());
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setLabelText(QFileDialog::Accept, mnemonicSafe(Strings::fbAddPrompt()));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            folder = dialog.selectedFiles().first();
    }
    // A cancelled dialog leaves no value and a hook may answer with an empty text; both end here
    // before the library is changed.
    if (!folder || folder->isEmpty())
        return;
    LibraryFolders::addLibraryFolder(*folder);
    // The added folder becomes the whole trail, not a step below the current one, so the page
    // moves into it and newFolder() and newDocument() then work there.
    setTrail({standardized(*folder)});
}

void FileBrowserViewController::renameEntry(const BrowserEntry& entry)
{
    const QString current = entry.displayName();
    // As in file managers, the name is selected without its extension, and a
    // typed name without one keeps the file's.
    const auto typed = promptForText(Strings::commonRename(), Strings::fbNewName(), current,
                                     LibraryFiles::nameStemLength(current, entry.isDirectory));
    if (!typed || typed->isEmpty())
        return;
    // What was typed is checked before the extension is put back, so the error quotes the user's
    // own text.
    if (!LibraryFiles::isAcceptableItemName(*typed)) {
        reportError(Strings::format(Strings::fbInvalidName(), *typed));
        return;
    }
    const QString name = LibraryFiles::renamedItemName(current, *typed, entry.isDirectory);
    // Compared after the extension is restored: typing "Report" for "Report.pdf" is no change.
    // Without this return the item would meet itself in the check below and be reported as already
    // existing.
    if (name == current)
        return;
    // The new path lies in the item's own folder, taken from its path and not from the trail.
    const QString destination = QFileInfo(entry.url).dir().filePath(name);
    // rename(2) replaces an existing file: refuse a taken name first.
    if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink()) {
        reportError(systemErrorText(EEXIST));
        return;
    }
    if (::rename(QFile::encodeName(entry.url).constData(), QFile::encodeName(destination).constData()) != 0) {
        reportError(systemErrorText(errno));
        return;
    }
    // An open document would otherwise be saved again under its old name,
    // beside the renamed file.
    if (onItemRenamed)
        onItemRenamed(entry.url, destination);
    reload();
}

void FileBrowserViewController::duplicateEntry(const QString& path)
{
    // The status tests true on success. A failure is reported and the listing left as it is; the
    // page reloads only when the folder has changed.
    if (auto status = LibraryFiles::copyItem(path, LibraryFiles::duplicateDestination(path)); !status) {
        reportError(status.error().description);
        return;
    }
    reload();
}

void FileBrowserViewController::moveToTrash(const QString& path)
{
    if (auto status = LibraryFiles::moveToTrash(path); !status) {
        reportError(status.error().description);
        return;
    }
    reload();
}

void FileBrowserViewController::removeFromLibrary(const QString& folder)
{
    LibraryFolders::removeLibraryFolder(folder);
    reload();
}

void FileBrowserViewController::newDocument()
{
    // At the library home there is no current folder, so the new document goes to Documents.
    const QString folder = m_trail.isEmpty() ? Paths::documentsFolder() : m_trail.last();
    const auto path = BlankDocument::createBlankPDF(folder, Strings::fbNewDocument());
    if (!path)
        return;
    // The listing is refreshed before the document is handed over for opening, so the page behind
    // it takes in the new file.
    reload();
    openPDF(*path);
}

void FileBrowserViewController::revealInFinder(const QString& path) { FileManagerReveal::showInFolder({path}); }

void FileBrowserViewController::openPDF(const QString& path)
{
    if (onOpenPDF)
        onOpenPDF(path);
}

void FileBrowserViewController::openEntry(const BrowserEntry& entry)
{
    // Asked before the suffix, so a folder named "Scans.pdf" is entered and not opened as a
    // document.
    if (entry.isDirectory) {
        // The suffix is what follows the last dot, in any case: "Plan.v2.PDF" counts as a PDF.
        pushFolder(entry.url);
    } else if (QFileInfo(entry.url).suffix().toLower() == QLatin1String("pdf")) {
        openPDF(entry.url);
    } else if (previewFile) {
        previewFile(entry);
    } else {
        davuLog("[Library]", "no preview for this kind of file yet");
    }
}

void FileBrowserViewController::showInfo(const BrowserEntry& entry)
{
    auto* sheet = new FileInfoViewController(entry.url, this);
    QPointer<FileBrowserViewController> weak(this);
    // The sheet hands back only a path, so an entry is built from it and the disk is asked at that
    // moment whether it is a folder. The page may be gone by then, hence the guarded pointer.
    sheet->onOpen = [weak](const QString& path) {
        if (weak)
            weak->openEntry({path, QFileInfo(path).isDir(), std::nullopt});
    };
    // Deletion waits for the event loop because this handler is called by the sheet itself, which
    // must not be destroyed while its own code is still running.
    sheet->onDismiss = [sheet](int) { sheet->deleteLater(); };
    sheet->present(window());
}

void FileBrowserViewController::handleDoubleClick(BrowserIndexPath index)
{
    if (auto entry = entryAt(index))
        openEntry(*entry);
}

QMenu* FileBrowserViewController::contextMenu(std::optional<BrowserIndexPath> index)
{
    // The menu is built but not shown here. It is a child of the page, which deletes it at the
    // latest when the page itself goes.
    auto* menu = new QMenu(this);
    QPointer<FileBrowserViewController> weak(this);
    // Each item is a child of the menu, so the items and the handlers they hold go away with it.
    const auto add = [menu](const QString& title, std::function<void()> handler) {
        menu->addAction(new ClosureMenuItem(title, std::move(handler), menu));
    };
    // A click beside the items and an index that no longer has an entry both lead to the page's
    // own menu below.
    const std::optional<BrowserEntry> entry = index ? entryAt(*index) : std::nullopt;
    if (!entry) {
        // newFolder() does nothing at the library home, so the home offers adding an existing
        // folder in its place.
        if (m_trail.isEmpty())
            add(Strings::fbAddFolder(), [weak] { if (weak) weak->addFolder(); });
        else
            add(Strings::fbNewFolderEllipsis(), [weak] { if (weak) weak->newFolder(); });
        add(Strings::fbNewDocument(), [weak] { if (weak) weak->newDocument(); });
        menu->addSeparator();
        add(Strings::fbRefresh(), [weak] { if (weak) weak->reload(); });
        return menu;
    }
    // The index can be read here without a check, since an entry is found only when there was an
    // index.
    m_collection->setSelection(*index);
    // The handlers keep a copy of the entry, not its index: a reload while the menu is open could
    // put another item at that index, and the command would then hit the wrong file.
    const BrowserEntry item = *entry;
    add(item.isDirectory ? Strings::fbOpenFolder() : Strings::commonOpen(), [weak, item] {
        if (weak)
            weak->openEntry(item);
    });
    addFileMenuItems(menu, item, index);
    // The home gathers items from different places, so its menu ends here; renaming, duplicating
    // and moving to the trash are offered only inside a folder.
    if (m_trail.isEmpty()) {
        add(Strings::toolsRevealInFinder(), [weak, item] {
            if (weak)
                weak->revealInFinder(item.url);
        });
        // Only added folders can leave the library: Documents is excluded, and so are the recent
        // files, which are not folders.
        if (item.isDirectory && !isDocumentsFolder(item.url)) {
            menu->addSeparator();
            add(Strings::fbRemoveFromLibrary(), [weak, item] {
                if (weak)
                    weak->removeFromLibrary(item.url);
            });
        }
        return menu;
    }
    menu->addSeparator();
    add(Strings::fbRenameEllipsis(), [weak, item] {
        if (weak)
            weak->renameEntry(item);
    });
    add(Strings::fbDuplicate(), [weak, item] {
        if (weak)
            weak->duplicateEntry(item.url);
    });
    menu->addSeparator();
    add(Strings::fbMoveToTrash(), [weak, item] {
        if (weak)
            weak->moveToTrash(item.url);
    });
    return menu;
}

} // namespace davu
