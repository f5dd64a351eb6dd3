#include "design/DSFont.h"
#include "pageedit/TextEditOverlayView.h"

#include <QFontMetricsF>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

using namespace davu;

namespace {

// The rows of a rendering of the overlay over white that hold the flash's
// dark box: its top and bottom edge (bottom exclusive).
std::pair<int, int> overlayFlashBoxRows(TextEditOverlayView& overlay)
{
    QImage image(overlay.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    overlay.render(&image);
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qRed(image.pixel(x, y)) < 128) {
                if (top < 0)
                    top = y;
                bottom = y + 1;
                break;
            }
        }
    }
    return {top, bottom};
}

} // namespace

TEST(TextEditOverlayView, theFlashIsAOneLineBoxOfTheInterfaceFontEndingSixtyPointsBelowTheTop)
{
    TextEditOverlayView overlay(nullptr);
    overlay.resize(600, 300);
    overlay.flash(QStringLiteral("Hold to add new text"));
    const auto [top, bottom] = overlayFlashBoxRows(overlay);
    // 4 points of margin above and below a line of 12-point text.
    const double line = QFontMetricsF(DSFont::system(12, QFont::Medium)).height();
    EXPECT_NEAR(bottom, 60, 1);
    EXPECT_NEAR(bottom - top, line + 8, 1.5);
}
