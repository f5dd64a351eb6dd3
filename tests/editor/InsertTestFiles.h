#pragma once
// What the insert tests share: the document the inserts land on, the files a
// user picks (any bytes, a plain picture), the wait for inserts still being
// decoded or copied, the one sheet of a kind open under a widget, and a new
// chart taken through the chart gallery and builder once something opened
// the gallery.
#include "editor/EditorInsertsController.h"
#include "charts/ChartBuilderSheetController.h"
#include "charts/ChartGallerySheetController.h"

#include "support/EventWait.h"
#include "support/PdfFixtureBuilder.h"

#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace davu::test {

// The document the inserts land on: a letter page, a wide page and a page
// turned a quarter.
inline QByteArray insertTargetPdf()
{
    PdfFixtureBuilder pdf;
    pdf.addPages(1, {612, 792});
    pdf.addPages(1, {1000, 700});
    FixturePage turned;
    turned.rotate = 90;
    pdf.addPage(turned);
    return pdf.build();
}

inline QString writeInsertFile(const QString& dir, const QString& name, const QByteArray& bytes)
{
    const QString file = dir + QLatin1Char('/') + name;
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return file;
}

inline QString writeInsertPicture(const QString& dir, const QString& name, QSize size)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(QColor(30, 120, 200));
    const QString file = dir + QLatin1Char('/') + name;
    EXPECT_TRUE(picture.save(file, "PNG"));
    return file;
}

// Waits for pictures being decoded and files being copied.
inline void waitForInserts(const EditorInsertsController& inserts)
{
    waitFor([&] { return inserts.pendingInserts() == 0; });
    QCoreApplication::processEvents();
}

// The one sheet of type S open under `root` now.
template <typename S>
S* openSheetUnder(const QObject& root)
{
    S* found = nullptr;
    for (QObject* child : root.findChildren<QObject*>()) {
        auto* sheet = dynamic_cast<S*>(child);
        if (sheet && !sheet->finishedResponse()) {
            EXPECT_EQ(found, nullptr) << "two sheets open";
            found = sheet;
        }
    }
    return found;
}

// A new chart once `openGallery` opened the chart gallery under `root`: the
// gallery's first template, then the builder.
inline void insertChartThroughGallery(const QObject& root, const std::function<void()>& openGallery)
{
    openGallery();
    auto* gallery = openSheetUnder<ChartGallerySheetController>(root);
    ASSERT_NE(gallery, nullptr);
    gallery->pick(1);
    QCoreApplication::processEvents();
    auto* builder = openSheetUnder<ChartBuilderSheetController>(root);
    ASSERT_NE(builder, nullptr);
    EXPECT_TRUE(builder->mode().isCreate());
    builder->commit();
}

} // namespace davu::test
