#pragma once

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/FocusRingOverlay.h"
#include "design/VexaIconView.h"
#include "design/ViewLayer.h"

#include <QLineEdit>
#include <functional>
#include <optional>
#include <utility>

namespace davu {

class ClosureButton;

// The input field's editor: it reports gaining and losing the keyboard focus
// and lets its owner take Return.
class DSFocusTextField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    std::function<void(bool)> onFocus;
    // Returns true when the owner handled Return.
    std::function<bool()> onReturn;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The single-line text input: a bordered box with an optional leading icon,
// the editor and at most one trailing accessory (clear or reveal button). It
// draws its own focus ring and error look. Secret input uses the same editor
// with its echo mode switched.
class DSInputField : public DSLayerView {
public:
    struct Options {
        QString text;
        QString placeholder;
        std::optional<QString> iconID; // leading icon
        bool secure = false;           // hidden input, optionally revealed
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        QFont font = DSFont::system(13);
        qreal height = 32;
    };

    explicit DSInputField(const Options& options, QWidget* parent = nullptr);

    std::function<void(const QString&)> onChange;
    std::function<void()> onSubmit;

    QString text() const;
    void setText(const QString& text);

    bool showsError() const { return m_showsError; }
    void setShowsError(bool error) { m_showsError = error; }
    bool isFocused() const { return m_focused; }
    bool isSecure() const { return m_secure; }
    bool isRevealed() const { return m_revealed; }

    void refreshLook();
    void focus();
    void enableReveal(const QString& showTitle, const QString& hideTitle);
    void enableClearButton(const QString& description, std::function<void()> onClear);
    void updateClearButton();

    DSFocusTextField* editor() const { return m_editor; }
    VexaIconView* iconView() const { return m_iconView; }
    QWidget* trailingView() const { return m_trailing; }
    DSButton* revealButton() const { return m_revealButton; }
    ClosureButton* clearButton() const { return m_clearButton; }
    std::pair<QString, QString> revealTitles() const { return m_revealTitles; }
    FocusRingOverlay* focusRing() const { return m_ring; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void focusChanged(bool focused);
    void edited(const QString& text);
    void toggleReveal();
    void setTrailing(QWidget* view);
    void clear(const std::function<void()>& onClear);

    DSFocusTextField* m_editor;
    QHBoxLayout* m_row;
    VexaIconView* m_iconView = nullptr;
    QWidget* m_trailing = nullptr;
    DSButton* m_revealButton = nullptr;
    ClosureButton* m_clearButton = nullptr;
    FocusRingOverlay* m_ring;
    bool m_secure;
    bool m_focused = false;
    bool m_showsError = false;
    bool m_revealed = false;
    std::pair<QString, QString> m_revealTitles;
};

} // namespace davu
