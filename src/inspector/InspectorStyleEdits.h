#pragma once
// What the inspector's controls change: each edit writes the current tool's
// default, then the subject (the text box being typed, else the selected
// annotation, unless it is locked), one undo step per edit. Nothing changes
// without a store.
#include "model/StyleEnums.h"

#include <QObject>
#include <QString>
#include <optional>

namespace davu {

class InspectorSubject;

class InspectorStyleEdits : public QObject {
    Q_OBJECT
public:
    explicit InspectorStyleEdits(InspectorSubject& subject, QObject* parent = nullptr);

    // Whether the subject is text: the stroke colour is then its border's.
    void setEditsText(bool text) { m_text = text; }
    bool editsText() const { return m_text; }

    // Colours: kind 0 text, 1 stroke, 2 fill (none: no fill).
    void swatchPicked(int kind, const std::optional<QString>& color);
    void setFillColor(const std::optional<QString>& color);
    void setStrokeColor(const QString& color);
    void setTextColor(const QString& color);

    // Tiles, by their index in their row.
    void pickBorderStyle(int index);
    void pickHatchPattern(int index);
    void pickArrowEnd(int index);
    void pickNoteIcon(int index);
    void pickFont(int index);
    void pickTextAlignment(int index);
    void pickVerticalAlignment(int index);
    void toggleBold();
    void toggleItalic();

    // Slider values.
    void setThickness(double value);
    void setOpacity(double value);
    void setFontSize(double value);

signals:
    // A choice was made: everything shown follows it.
    void edited();
    // A value moved (a slider): only the values shown follow it.
    void valueEdited();

private:
    template <typename K, typename Change>
    void apply(const Change& change);

    InspectorSubject& m_subject;
    bool m_text = false;
};

} // namespace davu
