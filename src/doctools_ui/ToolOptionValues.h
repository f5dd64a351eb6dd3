#pragma once
// The values a submitted option sheet hands back, keyed by row id. A key is
// present exactly when a row with that id was shown, so every reader names
// its own fallback for a missing key.

#include <QColor>
#include <QHash>
#include <QString>

namespace davu {

struct ToolOptionValues {
    QHash<QString, QString> strings; // text, secure and page-range fields
    QHash<QString, int> ints;        // segmented rows, swatch rows, position grids
    QHash<QString, double> doubles;  // sliders
    QHash<QString, bool> bools;      // toggles
    QHash<QString, QColor> colorValues;

    QString string(const QString& id, const QString& fallback = {}) const { return strings.value(id, fallback); }
    int integer(const QString& id, int fallback) const { return ints.value(id, fallback); }
    double number(const QString& id, double fallback) const { return doubles.value(id, fallback); }
    bool flag(const QString& id, bool fallback) const { return bools.value(id, fallback); }
    QColor color(const QString& id, const QColor& fallback) const { return colorValues.value(id, fallback); }
};

} // namespace davu
