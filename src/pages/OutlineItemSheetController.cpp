/*
 * A modal dialog that asks for an outline item's name and target page. Pages are zero-based for
 * callers and one-based in the field, with the conversion made in the constructor and in commit.
 * The field takes free text, so both the step buttons and commit read it through parsePage, which
 * turns whatever was typed into a page that exists.
 */
#include "pages/OutlineItemSheetController.h"

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSPalette.h"
#include "design/WidgetText.h"
#include "strings/Strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace davu {

// The page count is raised to at least 1 so that the clamp of the initial page has a valid range
// even for a count of 0. That clamp uses m_pageCount, which therefore has to be declared before
// m_initialPage in the class.
OutlineItemSheetController::OutlineItemSheetController(const QString& title, const QString& name, int pageIndex,
                                                       int pageCount, QWidget* parent)
    : QDialog(parent)
    , m_name(new QLineEdit(name, this))
    , m_page(new QLineEdit(this))
    , m_pageCount(std::max(pageCount, 1))
    , m_initialPage(std::clamp(pageIndex, 0, m_pageCount - 1))
{
    setWindowTitle(title);
    setModal(true);
    setFixedWidth(380);
    m_name->setPlaceholderText(Strings::navOutlineNamePlaceholder());
    m_name->setMinimumHeight(32);
    m_page->setText(QString::number(m_initialPage + 1));
    m_page->setAlignment(Qt::AlignCenter);
    m_page->setFixedSize(64, 32);

    auto* heading = new QLabel(title, this);
    heading->setFont(DSFont::system(15, QFont::Bold));
    auto caption = [this](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setFont(DSFont::system(11.5, QFont::DemiBold));
        return label;
    };
    auto* minus = new QPushButton(QStringLiteral("−"), this);
    minus->setAccessibleName(Strings::editorZoomOutTip());
    minus->setFixedSize(28, 28);
    connect(minus, &QPushButton::clicked, this, [this] { stepPage(-1); });
    auto* plus = new QPushButton(QStringLiteral("+"), this);
    plus->setAccessibleName(Strings::editorZoomInTip());
    plus->setFixedSize(28, 28);
    connect(plus, &QPushButton::clicked, this, [this] { stepPage(+1); });
    auto* total = new QLabel(QStringLiteral("/ %1").arg(m_pageCount), this);

    auto* pageRow = new QHBoxLayout;
    pageRow->setSpacing(8);
    pageRow->addWidget(minus);
    pageRow->addWidget(m_page);
    pageRow->addWidget(plus);
    pageRow->addWidget(total);
    pageRow->addStretch(1);

    auto* cancel = new QPushButton(mnemonicSafe(Strings::commonCancel()), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* save = new QPushButton(mnemonicSafe(Strings::commonSave()), this);
    // Return in a field saves.
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &OutlineItemSheetController::commit);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    footer->addWidget(cancel);
    footer->addWidget(save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(8);
    layout->addWidget(heading);
    layout->addSpacing(6);
    layout->addWidget(caption(Strings::navOutlineNamePlaceholder()));
    layout->addWidget(m_name);
    layout->addSpacing(6);
    layout->addWidget(caption(Strings::navOutlineTargetPage()));
    layout->addLayout(pageRow);
    layout->addSpacing(10);
    layout->addLayout(footer);
    m_name->setFocus();
    // With the name selected, typing replaces it at once.
    m_name->selectAll();
}

// Keeps the digits and ignores all else, so "p. 12" gives 12 and "-3" gives 3. Digits of other
// scripts count through their digit value. Text without digits, or a number too large for 64 bits,
// gives page 1.
int OutlineItemSheetController::parsePage(const QString& text, int pageCount)
{
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits.append(QChar('0' + c.digitValue()));
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    if (digits.isEmpty() || !ok)
        return 1;
    // Clamped while still 64 bits wide, since narrowing first could turn a huge number into a
    // wrong page. In a document of 40 pages, 250 gives 40.
    return int(std::clamp<qlonglong>(value, 1, std::max(pageCount, 1)));
}

// Steps from what is typed, not from the last valid page: an empty field reads as 1, so plus gives
// 2 if there are that many pages.
void OutlineItemSheetController::stepPage(int delta)
{
    const int p = std::clamp(parsePage(m_page->text(), m_pageCount) + delta, 1, m_pageCount);
    m_page->setText(QString::number(p));
}

void OutlineItemSheetController::commit()
{
    const int page = parsePage(m_page->text(), m_pageCount) - 1;
    // The last value tells whether the page differs from the one first shown. An index of 50 in a
    // document of 10 pages opens as page 10, and saving it untouched counts as unchanged.
    m_result = Result{m_name->text().trimmed(), page, page != m_initialPage};
    accept();
}

// Blocks in exec until the dialog closes. The result is read only after acceptance, because commit
// is what fills it.
std::optional<OutlineItemSheetController::Result> OutlineItemSheetController::ask(QWidget* parent,
                                                                                 const QString& title,
                                                                                 const QString& name, int pageIndex,
                                                                                 int pageCount)
{
    OutlineItemSheetController sheet(title, name, pageIndex, pageCount, parent);
    if (sheet.exec() != QDialog::Accepted)
        return std::nullopt;
    return sheet.result();
}

} // namespace davu
