#pragma once

#include "design/ViewLayer.h"

#include <QLineEdit>
#include <functional>
#include <optional>

namespace davu {

class ZoomPercentField;

// The zoom field's text: a click selects all of it; Escape and Return end
// editing (Escape cancels).
class SelectAllTextField : public QLineEdit {
public:
    explicit SelectAllTextField(ZoomPercentField* owner);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    ZoomPercentField* m_owner;
};

// A compact field showing the zoom as a percentage. A typed value is passed on
// with Return or when focus leaves; Escape restores the shown value.
class ZoomPercentField : public DSLayerView {
public:
    explicit ZoomPercentField(QWidget* parent = nullptr);

    std::function<void(double)> onCommit;
    std::function<void()> onEndEditing;

    SelectAllTextField* field() const { return m_field; }
    double percent() const { return m_percent; }
    bool cancelled() const { return m_cancelled; }
    bool isEditing() const;

    void setPercent(double percent);
    void commit(const QString& text);
    void finishEditing();

    // The typed text as a positive finite percentage, or none.
    static std::optional<double> parsePercent(const QString& text);
    // The percentage rounded half away from zero, followed by "%".
    static QString percentText(double percent);

private:
    friend class SelectAllTextField;
    void beginEditing();
    void cancelEditing();
    void endByReturn();

    SelectAllTextField* m_field;
    double m_percent = 100;
    bool m_cancelled = false;
    bool m_editing = false;
};

} // namespace davu
