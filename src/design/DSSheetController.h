#pragma once

#include "design/DSLabel.h"
#include "design/DSStackView.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace davu {

class ChromeIconButton;
class SheetPanel;

// The base of every modal dialog: a header (optional icon tile, title,
// optional subtitle, optional close button), a body and an optional footer
// with left and right button groups. runModal shows it window-modal on a
// visible parent window, else as an application-modal dialog centred on the
// screen, and returns the response given to the first finish.
class DSSheetController : public QObject {
public:
    static constexpr int responseCancel = 0;
    static constexpr int responseOK = 1;

    DSSheetController(const QString& title, const std::optional<QString>& subtitle,
                      const std::optional<QString>& iconID, qreal width, bool closeable, QObject* parent = nullptr);
    ~DSSheetController() override;

    // Fills the body; called once while the view is built.
    virtual void buildBody(DSStackView* body);
    // Adds the footer's controls; called right after buildBody.
    virtual void buildFooter(DSStackView* footerLeft, DSStackView* footerRight);
    // Ends the sheet with a response; only the first call of a run counts.
    virtual void finish(int response);
    // Shows the sheet and blocks in a modal loop until finish; returns the response.
    virtual int runModal(QWidget* parent);
    // Called once the panel is on screen, before the modal loop starts.
    virtual void didPresent();
    // Esc: finishes with cancel when the sheet is closeable.
    virtual void cancelOperation();

    // Shows the sheet without blocking (the caller's own presentation); finish
    // ends it, calls onDismiss and removes the panel.
    void present(QWidget* parent);

    // The sheet's view, built on first access.
    QWidget* view();
    bool isViewLoaded() const { return m_viewBuilt; }

    QString sheetTitle() const { return m_sheetTitle; }
    std::optional<QString> iconID() const { return m_iconID; }
    qreal sheetWidth() const { return m_sheetWidth; }
    bool closeable() const { return m_closeable; }
    DSStackView* body() const { return m_body; }
    DSStackView* footerLeft() const { return m_footerLeft; }
    DSStackView* footerRight() const { return m_footerRight; }
    DSLabel* titleLabel() const { return m_titleLabel; }
    DSLabel* subtitleLabel() const { return m_subtitleLabel; }
    ChromeIconButton* closeButton() const { return m_closeButton; }
    QWidget* footerContainer() const { return m_footerContainer; }

    std::function<void(int)> onDismiss;
    QDialog* modalPanel() const { return m_modalPanel; }
    std::optional<int> finishedResponse() const { return m_finishedResponse; }
    std::optional<QString> subtitle() const { return m_subtitle; }
    void setSubtitle(const std::optional<QString>& subtitle);

private:
    void loadView();
    void updateSubtitle();
    SheetPanel* makePanel(QWidget* parent);
    void detachView();

    QString m_sheetTitle;
    std::optional<QString> m_iconID;
    qreal m_sheetWidth;
    bool m_closeable;
    DSStackView* m_body;
    DSStackView* m_footerLeft;
    DSStackView* m_footerRight;
    DSLabel* m_titleLabel;
    DSLabel* m_subtitleLabel;
    QPointer<QWidget> m_view; // made with the parts, built on first access
    ChromeIconButton* m_closeButton = nullptr;
    QWidget* m_footerContainer = nullptr;
    QPointer<QDialog> m_modalPanel;
    QPointer<QDialog> m_presentedPanel;
    bool m_loopRunning = false;
    bool m_viewBuilt = false;
    std::optional<int> m_finishedResponse;
    std::optional<QString> m_subtitle;
};

// The window that holds a sheet: it hands Esc and closing to its controller.
class SheetPanel : public QDialog {
public:
    SheetPanel(DSSheetController* controller, QWidget* parent);
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<DSSheetController> m_controller;
};

} // namespace davu
