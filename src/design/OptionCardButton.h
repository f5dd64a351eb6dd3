#pragma once

#include "design/CheckCircleView.h"
#include "design/ChromeHoverButton.h"
#include "design/DSLabel.h"
#include "design/PagePreviewView.h"
#include "design/VexaIconView.h"

#include <optional>

namespace davu {

// A selectable picture card (84 tall): an icon or a miniature page on top, a
// centred title below and a check mark while it is the selected option. A
// click only runs the handler; the owner marks the selection.
class OptionCardButton : public ChromeHoverButton {
public:
    OptionCardButton(const QString& title, const std::optional<QString>& iconID, PagePreviewView* preview,
                     Handler handler, QWidget* parent = nullptr);

    void refreshLook() override;

    bool isSelectedOption() const { return m_selected; }
    void setSelectedOption(bool selected) { m_selected = selected; }

    DSLabel* label() const { return m_label; }
    VexaIconView* iconView() const { return m_iconView; }
    PagePreviewView* preview() const { return m_preview; }
    CheckCircleView* tick() const { return m_tick; }
    QWidget* picture() const { return m_picture; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    DSLabel* m_label;
    VexaIconView* m_iconView = nullptr;
    PagePreviewView* m_preview;
    CheckCircleView* m_tick;
    QWidget* m_picture;
    bool m_selected = false;
};

} // namespace davu
