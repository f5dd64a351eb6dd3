#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QColorDialog;

namespace davu {

// The bridge to the shared colour panel for a custom ink: one picker is
// active at a time, and every colour change reaches only its closure.
class SigCustomInkPicker : public QObject {
public:
    std::function<void(const QString&)> onPick;

    // Shows the colour panel at the starting ink (black when invalid); an
    // earlier picker stops receiving changes.
    static void open(const QString& startHex, std::function<void(const QString&)> onPick);
    // Hides the panel and drops the active picker.
    static void close();
    static SigCustomInkPicker* active();
    // The shared panel (created on first use).
    static QColorDialog* panel();

private:
    void colorChanged(const QColor& color);
};

} // namespace davu
