#pragma once
// One row of a tool's option sheet, as the tool describes it: what kind of
// control, under which id its value comes back, its caption and its initial
// state. The sheet knows nothing about the tools; keys, defaults and the
// meaning of the values belong to the caller.

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace davu {

struct ToolOptionRow {
    // Declaration order is fixed: tools and tests name kinds by it.
    enum class Kind { segmented, textField, secureField, slider, toggle, colorSwatches, positionGrid, pageRange, info, fileList };
    using Format = std::function<QString(double)>;

    Kind kind = Kind::info;
    QString id;    // empty for info and file-list rows, which collect nothing
    QString title; // the caption (info rows: their text)

    QStringList options;        // segmented
    int selected = 0;           // segmented, colour swatches, position grid
    QString placeholder;        // text and secure fields
    QString text;               // text field: its initial text; info: the text shown
    double min = 0, max = 1, value = 0; // slider
    Format format;              // slider: the text of its value pill
    bool isOn = false;          // toggle
    std::vector<QColor> colors; // colour swatches, at least one
    int pageCount = 0;          // page range
    QStringList files;          // file list

    static ToolOptionRow segmentedRow(QString id, QString title, QStringList options, int selected);
    static ToolOptionRow textFieldRow(QString id, QString title, QString placeholder, QString text);
    static ToolOptionRow secureFieldRow(QString id, QString title, QString placeholder);
    static ToolOptionRow sliderRow(QString id, QString title, double min, double max, double value, Format format);
    static ToolOptionRow toggleRow(QString id, QString title, bool isOn);
    static ToolOptionRow colorSwatchesRow(QString id, QString title, std::vector<QColor> colors, int selected);
    static ToolOptionRow positionGridRow(QString id, QString title, int selected);
    static ToolOptionRow pageRangeRow(QString id, QString title, int pageCount);
    static ToolOptionRow infoRow(QString text);
    static ToolOptionRow fileListRow(QString title, QStringList files);

    // Whether the row hands a value back under its id.
    bool collects() const { return kind != Kind::info && kind != Kind::fileList; }
};

// The labels of the option sheets' sliders: "11 pt" and "30%" (of 0.3).
QString formatPoints(double value);
QString formatPercent(double value);

} // namespace davu
