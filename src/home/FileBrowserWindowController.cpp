#include "home/FileBrowserWindowController.h"

#include "strings/Strings.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace davu {

FileBrowserWindowController::FileBrowserWindowController(Actions actions, QWidget* parent)
    : QMainWindow(parent)
    , m_actions(std::move(actions))
{
    setWindowTitle(QStringLiteral("Davu ROR"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(32, 28, 32, 28);
    layout->setSpacing(16);

    auto* title = new QLabel(QStringLiteral("Davu ROR"), central);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);

    auto* buttons = new QHBoxLayout;
    auto* open = new QPushButton(Strings::menuOpen(), central);
    auto* create = new QPushButton(Strings::fbNewDocument(), central);
    buttons->addWidget(open);
    buttons->addWidget(create);
    buttons->addStretch();
    layout->addLayout(buttons);

    auto* recentTitle = new QLabel(Strings::dashRecentTitle(), central);
    QFont sectionFont = recentTitle->font();
    sectionFont.setBold(true);
    recentTitle->setFont(sectionFont);
    layout->addWidget(recentTitle);
    m_recents = new QListWidget(central);
    layout->addWidget(m_recents, 1);
    setCentralWidget(central);
    resize(760, 520);

    connect(open, &QPushButton::clicked, this, [this] {
        if (m_actions.openWithPanel)
            m_actions.openWithPanel();
    });
    connect(create, &QPushButton::clicked, this, [this] {
        if (m_actions.newDocument)
            m_actions.newDocument();
    });
    connect(m_recents, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        if (m_actions.openFile)
            m_actions.openFile(item->data(Qt::UserRole).toString());
    });
    refreshRecents();
}

void FileBrowserWindowController::refreshRecents()
{
    m_recents->clear();
    if (!m_actions.recentDocuments)
        return;
    for (const QString& path : m_actions.recentDocuments()) {
        if (!QFileInfo::exists(path))
            continue;
        auto* item = new QListWidgetItem(QFileInfo(path).fileName(), m_recents);
        item->setToolTip(path);
        item->setData(Qt::UserRole, path);
    }
}

} // namespace davu
