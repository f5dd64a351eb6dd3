/*
 * Builds option rows, one factory per kind. Each goes through rowOf for the kind, id and title,
 * then fills in the fields its kind uses; the rest keep the defaults of the struct. The factories
 * leave shownWithRow empty, so a flow that wants a conditional row sets it on the returned value.
 */
#include "doctools_ui/ToolOptionRow.h"

namespace davu {

namespace {
// Strings are taken by value and moved on, so a caller passing temporaries pays for no copies.
ToolOptionRow rowOf(ToolOptionRow::Kind kind, QString id, QString title)
{
    ToolOptionRow row;
    row.kind = kind;
    row.id = std::move(id);
    row.title = std::move(title);
    return row;
}
} // namespace

ToolOptionRow ToolOptionRow::segmented(QString id, QString title, QStringList options, int selected)
{
    // `selected` is stored as given, without a check against the number of options.
    ToolOptionRow row = rowOf(Kind::segmented, std::move(id), std::move(title));
    row.options = std::move(options);
    row.selected = selected;
    return row;
}

ToolOptionRow ToolOptionRow::textField(QString id, QString title, QString placeholder, QString text)
{
    ToolOptionRow row = rowOf(Kind::textField, std::move(id), std::move(title));
    row.placeholder = std::move(placeholder);
    row.text = std::move(text);
    return row;
}

ToolOptionRow ToolOptionRow::secureField(QString id, QString title, QString placeholder)
{
    // Takes no initial text, unlike textField, so the field's `text` stays empty.
    ToolOptionRow row = rowOf(Kind::secureField, std::move(id), std::move(title));
    row.placeholder = std::move(placeholder);
    return row;
}

ToolOptionRow ToolOptionRow::slider(QString id, QString title, double minimum, double maximum, double value,
                                    std::function<QString(double)> format)
{
    ToolOptionRow row = rowOf(Kind::slider, std::move(id), std::move(title));
    row.minimum = minimum;
    row.maximum = maximum;
    row.value = value;
    // The function is kept in the row, so whatever it captures must live as long as the row does.
    row.format = std::move(format);
    return row;
}

ToolOptionRow ToolOptionRow::toggle(QString id, QString title, bool isOn)
{
    ToolOptionRow row = rowOf(Kind::toggle, std::move(id), std::move(title));
    row.isOn = isOn;
    return row;
}

ToolOptionRow ToolOptionRow::colorSwatches(QString id, QString title, QList<QColor> colors, int selected)
{
    ToolOptionRow row = rowOf(Kind::colorSwatches, std::move(id), std::move(title));
    row.colors = std::move(colors);
    row.selected = selected;
    return row;
}

ToolOptionRow ToolOptionRow::positionGrid(QString id, QString title, int selected)
{
    ToolOptionRow row = rowOf(Kind::positionGrid, std::move(id), std::move(title));
    row.selected = selected;
    return row;
}

ToolOptionRow ToolOptionRow::pageRange(QString id, QString title, int pageCount, QString hint)
{
    ToolOptionRow row = rowOf(Kind::pageRange, std::move(id), std::move(title));
    row.pageCount = pageCount;
    // An empty hint, the default, selects the usual one.
    row.hint = std::move(hint);
    return row;
}

ToolOptionRow ToolOptionRow::info(QString text)
{
    // The id is empty because the row collects no value.
    ToolOptionRow row = rowOf(Kind::info, QString(), QString());
    row.text = std::move(text);
    return row;
}

ToolOptionRow ToolOptionRow::fileList(QString title, QStringList files)
{
    // Has a caption but, like info, no id.
    ToolOptionRow row = rowOf(Kind::fileList, QString(), std::move(title));
    row.files = std::move(files);
    return row;
}

} // namespace davu
