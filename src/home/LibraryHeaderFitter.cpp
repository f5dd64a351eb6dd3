#include "home/LibraryHeaderFitter.h"

#include "design/DSButton.h"
#include "design/DSInputField.h"
#include "design/DSLabel.h"
#include "design/DSStackView.h"

#include <QFontMetrics>
#include <QHBoxLayout>

#include <algorithm>
#include <functional>
#include <vector>

namespace davu {

namespace {
// Drops every cached size in the header so that it is measured with the
// texts it shows now, not those of the previous folder.
void invalidateAll(QLayout* layout)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QLayout* nested = item->layout())
            invalidateAll(nested);
        else if (QWidget* widget = item->widget()) {
            if (widget->layout())
                invalidateAll(widget->layout());
            // Drops the size its parent layout keeps for it.
            widget->updateGeometry();
        }
        item->invalidate();
    }
    layout->invalidate();
}

// Shows a button's title beside its icon, or only the icon in a square; the
// tooltip and the accessible name keep the title either way.
void showIconOnly(DSButton* button, bool iconOnly)
{
    button->label()->setVisible(!iconOnly);
    if (iconOnly) {
        const int inset = (button->maximumHeight() - button->iconView()->maximumWidth()) / 2;
        button->layout()->setContentsMargins(inset, 0, inset, 0);
        button->setFixedWidth(button->maximumHeight());
    } else {
        // A titled button's margins beside its icon and after its title.
        button->layout()->setContentsMargins(8, 0, 12, 0);
        button->setMinimumWidth(0);
        button->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    invalidateAll(button->layout());
}
} // namespace

int LibraryHeaderFitter::searchWidthShowingPlaceholder(const DSInputField* field)
{
    // The field's margins, icon and gap around the editor, and the editor's
    // own inner margin of 2 on each side.
    const QMargins margins = field->layout()->contentsMargins();
    const int chrome = margins.left() + margins.right() + field->layout()->spacing() +
                       (field->iconView() ? field->iconView()->maximumWidth() : 0) + 4;
    const QFontMetrics metrics(field->editor()->font());
    return chrome + metrics.horizontalAdvance(field->editor()->placeholderText()) + 1;
}

void LibraryHeaderFitter::fit(int width)
{
    m_width = width;
    m_crumbCut = 0;
    showAllWhole();
    if (fits())
        return;

    std::vector<std::function<bool()>> steps = {
        [this] { return narrowSearchToPlaceholder(); },
        [this] { return showFolderButtonIconsOnly(); },
        [this] { return showNewDocumentIconOnly(); },
    };
    // The crumbs after Library fold first, in trail order, Library last.
    const int crumbCount = int(m_parts.crumbButtons->size());
    for (int i = 1; i < crumbCount; ++i)
        steps.push_back([this, i] { return foldCrumb(i); });
    if (crumbCount > 0)
        steps.push_back([this] { return foldCrumb(0); });
    steps.push_back([this] { return mergeFoldedCrumbs(); });
    steps.push_back([this] { return cutTitle(); });
    steps.push_back([this] { return cutCurrentCrumb(); });

    for (const auto& step : steps) {
        if (step() && fits())
            return;
    }
    narrowSearchToFloor();
}

void LibraryHeaderFitter::showAllWhole()
{
    m_parts.searchField->setFixedWidth(searchWidest);
    for (DSButton* button : {m_parts.newFolderButton, m_parts.addFolderButton, m_parts.newDocumentButton})
        showIconOnly(button, false);
    const QList<QPointer<DSButton>>& crumbButtons = *m_parts.crumbButtons;
    for (int i = 0; i < crumbButtons.size(); ++i) {
        if (DSButton* crumb = crumbButtons[i]) {
            crumb->setTitle((*m_parts.crumbTitles)[i]);
            crumb->label()->setCompressible(false);
            crumb->layout()->setContentsMargins(14, 0, 12, 0);
            crumb->setMinimumWidth(0);
            crumb->setMaximumWidth(QWIDGETSIZE_MAX);
            crumb->setVisible(true);
        }
        if (DSLabel* separator = (*m_parts.crumbSeparators)[i])
            separator->setVisible(true);
    }
    // Usual names show whole; a very long one is cut rather than widening the window.
    m_titleWidth = std::min(m_parts.title->naturalWidth(), 280);
    m_parts.title->setMinimumWidth(m_titleWidth);
    m_parts.title->setToolTip(QString());
    if (m_parts.crumbCurrent) {
        m_parts.crumbCurrent->setCompressible(false);
        m_parts.crumbCurrent->setToolTip(QString());
    }
}

int LibraryHeaderFitter::excess()
{
    // The trail is as wide as its parts; it holds the current folder's name whole.
    invalidateAll(m_parts.row);
    int crumbsWidth = 0;
    int parts = 0;
    for (QWidget* view : m_parts.crumbs->arrangedSubviews()) {
        // Parts just made are shown on the next turn of the event loop;
        // only the merged ones are hidden on purpose.
        if (view->isHidden() && view->testAttribute(Qt::WA_WState_ExplicitShowHide))
            continue;
        if (view->layout())
            invalidateAll(view->layout());
        crumbsWidth += view->sizeHint().width();
        ++parts;
    }
    m_parts.crumbs->setMinimumWidth(parts ? crumbsWidth + (parts - 1) * m_parts.crumbs->spacing() - m_crumbCut : 0);
    invalidateAll(m_parts.row);
    return m_parts.row->minimumSize().width() - m_width;
}

bool LibraryHeaderFitter::fits()
{
    const int over = excess();
    if (over > 0)
        return false;
    DSInputField* search = m_parts.searchField;
    const int wider = std::min(searchWidest, search->maximumWidth() - over);
    if (wider != search->maximumWidth()) {
        search->setFixedWidth(wider);
        excess();
    }
    return true;
}

bool LibraryHeaderFitter::narrowSearchToPlaceholder()
{
    m_parts.searchField->setFixedWidth(
        std::clamp(searchWidthShowingPlaceholder(m_parts.searchField), searchNarrowest, searchWidest));
    return true;
}

bool LibraryHeaderFitter::showFolderButtonIconsOnly()
{
    showIconOnly(m_parts.newFolderButton, true);
    showIconOnly(m_parts.addFolderButton, true);
    return true;
}

bool LibraryHeaderFitter::showNewDocumentIconOnly()
{
    showIconOnly(m_parts.newDocumentButton, true);
    return true;
}

bool LibraryHeaderFitter::foldCrumb(int index)
{
    if (DSButton* crumb = (*m_parts.crumbButtons)[index]) {
        crumb->setTitle(QString(QChar(0x2026)));
        crumb->layout()->setContentsMargins(4, 0, 4, 0);
        invalidateAll(crumb->layout());
        crumb->setFixedWidth(crumb->layout()->sizeHint().width());
        // Hovering or reading it aloud still tells which folder it is.
        const QString& title = (*m_parts.crumbTitles)[index];
        crumb->setToolTip(title);
        crumb->setAccessibleName(title);
    }
    return true;
}

bool LibraryHeaderFitter::mergeFoldedCrumbs()
{
    // The folded crumbs merge into one, the parent's.
    const QList<QPointer<DSButton>>& crumbButtons = *m_parts.crumbButtons;
    if (crumbButtons.size() > 1) {
        for (int i = 0; i + 1 < crumbButtons.size(); ++i) {
            if (crumbButtons[i])
                crumbButtons[i]->setVisible(false);
            if (DSLabel* separator = (*m_parts.crumbSeparators)[i])
                separator->setVisible(false);
        }
    }
    return true;
}

bool LibraryHeaderFitter::cutTitle()
{
    if (!m_parts.titleMayBeCut)
        return false;
    m_parts.title->setMinimumWidth(std::max(0, m_titleWidth - excess()));
    m_parts.title->setToolTip(m_parts.title->text());
    return true;
}

bool LibraryHeaderFitter::cutCurrentCrumb()
{
    DSLabel* current = m_parts.crumbCurrent;
    if (!current)
        return false;
    // A name too long even for the trail is cut there too, before the search
    // field's placeholder is, but not below a short stem.
    current->setCompressible(true);
    current->setToolTip(current->text());
    m_crumbCut = std::clamp(excess(), 0, std::max(0, current->naturalWidth() - crumbNameShortest));
    return true;
}

void LibraryHeaderFitter::narrowSearchToFloor()
{
    DSInputField* search = m_parts.searchField;
    search->setFixedWidth(std::max(searchNarrowest, search->maximumWidth() - excess()));
    if (const int over = excess(); over > 0 && m_parts.crumbCurrent) {
        m_crumbCut = std::min(m_crumbCut + over, m_parts.crumbCurrent->naturalWidth());
        excess();
    }
}

} // namespace davu
