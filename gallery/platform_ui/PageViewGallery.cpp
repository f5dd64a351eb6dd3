#include <gtest/gtest.h>

#include "platform/pdf/PdfDocument.h"
#include "platform/ui/PageView.h"

#include <QTest>

// Writes a picture of the view for a person to look at; runs only when
// DAVU_PAGEVIEW_DEMO names a PDF (and the output folder in DAVU_PAGEVIEW_SHOT).
TEST(PageViewDemo, Screenshot)
{
    const QString pdf = qEnvironmentVariable("DAVU_PAGEVIEW_DEMO");
    if (pdf.isEmpty())
        GTEST_SKIP() << "no demo document";
    auto doc = davu::PdfDocument::openFile(pdf);
    ASSERT_TRUE(doc.ok());
    davu::PageView view;
    view.resize(900, 700);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setDocument(doc.value());
    const QString out = qEnvironmentVariable("DAVU_PAGEVIEW_SHOT", QStringLiteral("."));
    auto shoot = [&](const QString& name) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.renderingIdle(); }, 10000));
        view.grab().save(out + QLatin1Char('/') + name);
    };
    view.setScaleFactor(0.6);
    view.goToPage(1);
    view.setCurrentSelection({{1, QRectF(72, 640, 200, 24)}}, QColor(255, 220, 0));
    shoot(QStringLiteral("vertical.png"));
    view.setDisplayMode(davu::PageDisplayMode::TwoUpContinuous);
    view.setAutoScales(true);
    view.setPageTheme(davu::PageTheme::Sepia);
    shoot(QStringLiteral("book-sepia.png"));
    view.setAutoScales(false);
    view.setDisplayMode(davu::PageDisplayMode::SinglePageContinuous);
    view.setDisplayDirection(davu::PageDisplayDirection::Horizontal);
    view.setScaleFactor(0.5);
    view.setPageTheme(davu::PageTheme::Dark);
    shoot(QStringLiteral("horizontal-dark.png"));
}
