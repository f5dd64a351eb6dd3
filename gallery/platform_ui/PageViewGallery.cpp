// The page view in its display modes and themes. Shows DAVU_PAGEVIEW_DEMO
// when it names a PDF, else a generated document of a few pages.
#include "Gallery.h"

#include "platform/pdf/PdfDocument.h"
#include "platform/ui/PageView.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A few lettered pages with a heading and lines of text.
QString sampleDocument(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("sample.pdf"));
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter p(&writer);
    for (int page = 0; page < 4; ++page) {
        // The writer starts with a page already open, so a new one is asked for only from the
        // second round on. Doing it in the first would leave a blank page in front.
        if (page > 0)
            writer.newPage();
        QFont heading;
        heading.setPixelSize(28);
        heading.setBold(true);
        p.setFont(heading);
        p.drawText(QPointF(60, 90), QStringLiteral("Chapter %1").arg(page + 1));
        QFont body;
        body.setPixelSize(11);
        p.setFont(body);
        // Baselines are 14 apart, from 130 for the first line to 130 + 47 × 14 = 788 for the last.
        for (int line = 0; line < 48; ++line)
            p.drawText(QPointF(60, 130 + line * 14),
                       QStringLiteral("Line %1 of page %2: the quick brown fox jumps over the lazy dog.")
                           .arg(line + 1)
                           .arg(page + 1));
    }
    // The PDF is complete only once the painter ends, so this comes before the path is handed
    // back.
    p.end();
    return path;
}

} // namespace

DAVU_GALLERY(page_view)
{
    // Declared first so that the generated file outlives the view and document that read it.
    QTemporaryDir dir;
    QString pdf = qEnvironmentVariable("DAVU_PAGEVIEW_DEMO");
    if (pdf.isEmpty())
        pdf = sampleDocument(dir);
    auto doc = davu::PdfDocument::openFile(pdf);
    if (!doc.ok()) {
        qWarning("cannot open %s", qPrintable(pdf));
        return;
    }
    davu::PageView view;
    view.resize(900, 700);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        qWarning("the view was never shown");
    view.setDocument(doc.value());
    // Waits up to 10 seconds for the page renders to finish, then grabs the view. On a timeout it
    // warns and still saves, so a picture may show unfinished pages.
    auto shoot = [&](const QString& name) {
        if (!QTest::qWaitFor([&] { return view.renderingIdle(); }, 10000))
            qWarning("%s: rendering did not finish", qPrintable(name));
        davu::gallery::save(view.grab().toImage(), out, name);
    };
    view.setScaleFactor(0.6);
    // Pages count from 0, so this is the second page, the one the selection below is on.
    view.navigator().goToPage(1);
    view.setCurrentSelection({{1, QRectF(72, 640, 200, 24)}}, QColor(255, 220, 0));
    shoot(QStringLiteral("vertical"));
    view.setDisplayMode(davu::PageDisplayMode::TwoUpContinuous);
    view.setAutoScales(true);
    view.setPageTheme(davu::PageTheme::Sepia);
    shoot(QStringLiteral("book-sepia"));
    // One view serves all three pictures and keeps its settings between them. Automatic scaling,
    // left on by the second, is turned off before the fixed scale of 0.5 is set.
    view.setAutoScales(false);
    view.setDisplayMode(davu::PageDisplayMode::SinglePageContinuous);
    view.setDisplayDirection(davu::PageDisplayDirection::Horizontal);
    view.setScaleFactor(0.5);
    view.setPageTheme(davu::PageTheme::Dark);
    shoot(QStringLiteral("horizontal-dark"));
}
