// The fourteen built-in templates rendered as the editor places them, as the
// builder previews them and as the gallery's cards show them.
#include "Gallery.h"

#include "charts/ChartRenderer.h"
#include "charts/ChartTemplate.h"

#include <QPainter>

using namespace davu;

DAVU_GALLERY(chart_templates)
{
    int n = 0;
    for (const ChartTemplate& t : ChartTemplate::builtIn()) {
        ++n;
        // The number is padded to two digits, so the third template is saved as template_03_ and
        // its id, and the files sort in the order of the built-in list.
        const QString stem = QStringLiteral("template_%1_%2").arg(n, 2, 10, QLatin1Char('0')).arg(t.id);
        // The builder's preview size.
        gallery::save(renderChartImage(t.spec, 540, 360, 2), out, stem);
    }
}

DAVU_GALLERY(chart_cards)
{
    // All template thumbnails on one sheet, as the gallery shows them.
    const std::vector<ChartTemplate> list = ChartTemplate::builtIn();
    const int columns = 4, cellW = 175, cellH = 114;
    // Rounds up to whole rows: 14 templates give (14 + 3) / 4 = 4 rows, with two cells of the last
    // row left empty.
    const int rows = int((list.size() + columns - 1) / columns);
    QImage sheet(columns * cellW * 2, rows * cellH * 2, QImage::Format_ARGB32_Premultiplied);
    // The buffer holds twice the logical size in each direction, and this ratio lets the code
    // below place cards in logical units. With four rows the sheet is 700 by 456 units on 1400 by
    // 912 pixels.
    sheet.setDevicePixelRatio(2);
    sheet.fill(QColor(0xF2, 0xF3, 0xF5));
    QPainter painter(&sheet);
    for (size_t i = 0; i < list.size(); ++i) {
        // Works on a copy, so clearing the title and subtitle leaves the list entry as it was.
        ChartSpec spec = list[i].spec;
        spec.title.clear();
        spec.subtitle.clear();
        const QImage card = renderChartImage(spec, 165, 104, 2);
        // A card of 165 by 104 in a cell of 175 by 114 leaves 5 units free on every side. Card 6
        // lands in column 2 of row 1, at 355, 119.
        painter.drawImage(QPointF(int(i % columns) * cellW + 5, int(i / columns) * cellH + 5), card);
    }
    painter.end();
    gallery::save(sheet, out, QStringLiteral("template_cards"));
}

DAVU_GALLERY(chart_styles)
{
    // Legend positions, value labels, padding and corners on one template each.
    std::vector<ChartTemplate> list = ChartTemplate::builtIn();
    // One picture to take: the file name, the zero-based position of the template to start from,
    // and the style values laid over it. The positions are tied to the order of the built-in list,
    // which needs at least 14 entries for the last variant, and a reordering there changes which
    // chart appears under a name.
    struct Variant {
        const char* name;
        size_t index;
        ChartLegendPosition legend;
        bool values;
        double padding;
        double radius;
        ChartNumberFormat format;
    };
    const Variant variants[] = {
        {"grouped_legend_right_values", 3, ChartLegendPosition::right, true, 16, 14, ChartNumberFormat::grouped},
        {"stacked_legend_top_values", 4, ChartLegendPosition::top, true, 0, 0, ChartNumberFormat::currencyVND},
        {"pie_values_percent_left", 1, ChartLegendPosition::left, true, 12, 24, ChartNumberFormat::percent},
        {"doughnut_values_plain", 7, ChartLegendPosition::bottom, true, 0, 0, ChartNumberFormat::plain},
        {"hbar_values_decimal", 8, ChartLegendPosition::bottom, true, 8, 8, ChartNumberFormat::decimal1},
        {"multiline_values", 10, ChartLegendPosition::top, true, 0, 0, ChartNumberFormat::grouped},
        {"team_radar_values", 13, ChartLegendPosition::right, true, 0, 0, ChartNumberFormat::grouped},
    };
    for (const Variant& v : variants) {
        // Starts again from the template's own spec for each variant, so no setting leaks from one
        // picture into the next.
        ChartSpec spec = list[v.index].spec;
        spec.subtitle = QStringLiteral("Subtitle line");
        spec.style.legendPosition = v.legend;
        spec.style.showValueLabels = v.values;
        spec.style.padding = v.padding;
        spec.style.cornerRadius = v.radius;
        spec.numberFormat = v.format;
        QImage image = renderChartImage(spec, 540, 360, 2);
        // Grey behind, so the transparent corners show.
        QImage framed(image.size(), QImage::Format_ARGB32_Premultiplied);
        // Must match the ratio of the chart image before painting. If the chart had a ratio of 2
        // and this one stayed at 1, the chart would cover just a quarter of the grey.
        framed.setDevicePixelRatio(image.devicePixelRatio());
        framed.fill(QColor(0xD8, 0xDB, 0xE0));
        QPainter p(&framed);
        p.drawImage(0, 0, image);
        p.end();
        gallery::save(framed, out, QString::fromLatin1(v.name));
    }
}

#include "charts/ChartBuilderSheetController.h"
#include "charts/ChartGallerySheetController.h"
#include "design/DSSegmentedView.h"

#include <QApplication>
#include <QWidget>

namespace {
// Shows the sheet's view without putting it on the screen, lets the layout and queued events run,
// then copies it into an image. The sheet stays with the caller and must live until this returns.
QImage grabSheet(davu::DSSheetController& sheet)
{
    QWidget* view = sheet.view();
    // Has to be set before show, since it decides whether showing the widget opens a real window.
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    view->adjustSize();
    QApplication::processEvents();
    QApplication::processEvents();
    return view->grab().toImage();
}
} // namespace

DAVU_GALLERY(chart_sheets)
{
    {
        ChartGallerySheetController gallerySheet;
        gallery::save(grabSheet(gallerySheet), out, QStringLiteral("sheet_gallery"));
    }
    const std::vector<ChartTemplate> list = ChartTemplate::builtIn();
    // A new builder for each of the four panels keeps the state of one from reaching the next; the
    // files end in tab0 to tab3.
    for (int tab = 0; tab < 4; ++tab) {
        ChartBuilderSheetController builder(list[3].spec, ChartBuilderMode::create());
        // The view is requested before showPanel is called. The pointer itself is not needed,
        // because grabSheet asks for the view again.
        QWidget* view = builder.view();
        builder.showPanel(tab);
        (void)view;
        gallery::save(grabSheet(builder), out, QStringLiteral("sheet_builder_tab%1").arg(tab));
    }
    // Edit mode needs an id, and a random one will do as the sheet is just photographed and never
    // confirmed.
    ChartBuilderSheetController pieBuilder(list[1].spec, ChartBuilderMode::edit(QUuid::createUuid()));
    pieBuilder.view();
    pieBuilder.showPanel(2);
    gallery::save(grabSheet(pieBuilder), out, QStringLiteral("sheet_builder_pie_style"));
}
