#pragma once
// The small sheet that covers a window while a document tool runs: a
// one-line label above a determinate progress bar, no buttons. The caller
// presents it when the run starts, forwards the engine's reports to update()
// on the UI thread and dismisses it before showing the result.

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QDialog;
class QLabel;
class QProgressBar;
class QWidget;

namespace davu {

class ToolProgressController : public QObject {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 340;
    static constexpr int barSteps = 1000; // the bar's 0 … 1 in whole steps

    explicit ToolProgressController(QObject* parent = nullptr);
    ~ToolProgressController() override;

    // Moves the bar to the fraction clamped to 0 … 1 (not a number: 0); a
    // given text replaces the label's, none keeps it.
    void update(double fraction, const std::optional<QString>& text = std::nullopt);

    // The sheet's content, built on first access.
    QWidget* view();
    QProgressBar* bar();
    QLabel* label();
    double fraction() const;

    // Window-modal over a visible parent's window, else application-modal.
    void present(QWidget* parent);
    void dismiss();
    bool isPresented() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildView();

    QPointer<QWidget> m_view;
    QProgressBar* m_bar = nullptr;
    QLabel* m_label = nullptr;
    QPointer<QDialog> m_sheet;
};

} // namespace davu
