#include "doctools_ui/ToolOptionRow.h"

namespace davu {

namespace {
ToolOptionRow makeRow(ToolOptionRow::Kind kind, QString id, QString title)
{
    ToolOptionRow row;
    row.kind = kind;
    row.id = std::move(id);
    row.title = std::move(title);
    return row;
}
} // namespace

ToolOptionRow ToolOptionRow::segmentedRow(QString id, QString title, QStringList options, int selected)
{
    ToolOptionRow row = makeRow(Kind::segmented, std::move(id), std::move(title));
    row.options = std::move(options);
    row.selected = selected;
    return row;
}

ToolOptionRow ToolOptionRow::textFieldRow(QString id, QString title, QString placeholder, QString text)
{
    ToolOptionRow row = makeRow(Kind::textField, std::move(id), std::move(title));
    row.placeholder = std::move(placeholder);
    row.text = std::move(text);
    return row;
}

ToolOptionRow ToolOptionRow::secureFieldRow(QString id, QString title, QString placeholder)
{
    ToolOptionRow row = makeRow(Kind::secureField, std::move(id), std::move(title));
    row.placeholder = std::move(placeholder);
    return row;
}

ToolOptionRow ToolOptionRow::sliderRow(QString id, QString title, double min, double max, double value, Format format)
{
    ToolOptionRow row = makeRow(Kind::slider, std::move(id), std::move(title));
    row.min = min;
    row.max = max;
    row.value = value;
    row.format = std::move(format);
    return row;
}

ToolOptionRow ToolOptionRow::toggleRow(QString id, QString title, bool isOn)
{
    ToolOptionRow row = makeRow(Kind::toggle, std::move(id), std::move(title));
    row.isOn = isOn;
    return row;
}

ToolOptionRow ToolOptionRow::colorSwatchesRow(QString id, QString title, std::vector<QColor> colors, int selected)
{
    ToolOptionRow row = makeRow(Kind::colorSwatches, std::move(id), std::move(title));
    row.colors = std::move(colors);
    row.selected = selected;
    return row;
}

ToolOptionRow ToolOptionRow::positionGridRow(QString id, QString title, int selected)
{
    ToolOptionRow row = makeRow(Kind::positionGrid, std::move(id), std::move(title));
    row.selected = selected;
    return row;
}

ToolOptionRow ToolOptionRow::pageRangeRow(QString id, QString title, int pageCount)
{
    ToolOptionRow row = makeRow(Kind::pageRange, std::move(id), std::move(title));
    row.pageCount = pageCount;
    return row;
}

ToolOptionRow ToolOptionRow::infoRow(QString text)
{
    ToolOptionRow row = makeRow(Kind::info, QString(), QString());
    row.text = std::move(text);
    return row;
}

ToolOptionRow ToolOptionRow::fileListRow(QString title, QStringList files)
{
    ToolOptionRow row = makeRow(Kind::fileList, QString(), std::move(title));
    row.files = std::move(files);
    return row;
}

QString formatPoints(double value) { return QString::asprintf("%.0f pt", value); }

QString formatPercent(double value) { return QString::asprintf("%.0f%%", value * 100); }

} // namespace davu
