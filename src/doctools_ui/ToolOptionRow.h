#pragma once
// The rows of a tool's option sheet and the values a submitted sheet gives
// back. The sheet knows nothing about the tools: ids, defaults and meanings
// belong to the flow that describes the rows.

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace davu {

struct ToolOptionRow {
    enum class Kind { segmented, textField, secureField, slider, toggle, colorSwatches, positionGrid, pageRange, info, fileList };

    Kind kind = Kind::info;
    QString id;    // under which the value is collected; none for info and fileList
    QString title; // the caption; info rows show only `text`
    QStringList options; // segmented
    int selected = 0;    // segmented, colorSwatches, positionGrid
    QString placeholder; // textField, secureField
    QString text;        // textField's initial text; info's line
    double minimum = 0, maximum = 1, value = 0; // slider
    std::function<QString(double)> format;      // slider's value label
    bool isOn = false;                          // toggle
    QList<QColor> colors;                       // colorSwatches
    int pageCount = 0;                          // pageRange
    QString hint;                               // pageRange's hint (%d: page count); none: the usual
    QStringList files;                          // fileList, in the given order
    // Shown only while the segmented row `shownWithRow` has one of
    // `shownWithOptions` selected; no row named: always shown. A hidden row
    // still gives its value.
    QString shownWithRow;
    QList<int> shownWithOptions;

    static ToolOptionRow segmented(QString id, QString title, QStringList options, int selected);
    static ToolOptionRow textField(QString id, QString title, QString placeholder, QString text);
    static ToolOptionRow secureField(QString id, QString title, QString placeholder);
    static ToolOptionRow slider(QString id, QString title, double minimum, double maximum, double value,
                                std::function<QString(double)> format);
    static ToolOptionRow toggle(QString id, QString title, bool isOn);
    static ToolOptionRow colorSwatches(QString id, QString title, QList<QColor> colors, int selected);
    static ToolOptionRow positionGrid(QString id, QString title, int selected);
    static ToolOptionRow pageRange(QString id, QString title, int pageCount, QString hint = {});
    static ToolOptionRow info(QString text);
    static ToolOptionRow fileList(QString title, QStringList files);
};

// One dictionary per value type, keyed by row id; a key is present exactly
// when a row with that id was shown. The readers take the flow's fallback.
struct ToolOptionValues {
    QHash<QString, QString> strings;
    QHash<QString, qint64> ints;
    QHash<QString, double> doubles;
    QHash<QString, bool> bools;
    QHash<QString, QColor> colorValues;

    QString string(const QString& id, const QString& fallback = {}) const { return strings.value(id, fallback); }
    qint64 integer(const QString& id, qint64 fallback) const { return ints.value(id, fallback); }
    double number(const QString& id, double fallback) const { return doubles.value(id, fallback); }
    bool flag(const QString& id, bool fallback) const { return bools.value(id, fallback); }
    QColor color(const QString& id, const QColor& fallback) const { return colorValues.value(id, fallback); }
};

// What a flow asks the option sheet to show: the rows, the action button's
// title, a validation that may refuse the values with a text shown in the
// sheet, and what to do with accepted values. Cancel calls nothing.
struct ToolOptionsRequest {
    std::vector<ToolOptionRow> rows;
    QString actionTitle;
    std::function<std::optional<QString>(const ToolOptionValues&)> validate;
    std::function<void(const ToolOptionValues&)> submit;
};

} // namespace davu
