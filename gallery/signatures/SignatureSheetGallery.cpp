// The signature sheet's three tabs, with a few saved signatures above them.
#include "Gallery.h"

#include "design/DSInputField.h"
#include "design/Theme.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "signatures/SigCropView.h"
#include "signatures/SignatureCanvasNSView.h"
#include "signatures/SignatureCaptureViewController.h"
#include "signatures/SignatureDrawPane.h"
#include "signatures/SignatureImagePane.h"
#include "signatures/SignatureTypePane.h"
#include "signatures/core/SavedSignature.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QtMath>

using namespace davu;

namespace {

// Settings and the library live in a private folder for the renders.
QTemporaryDir& privateHome()
{
    static QTemporaryDir dir;
    // The initializer of a static runs once, so the first call redirects the folders and later
    // calls just return the same one. Being static, the folder lasts until the program ends.
    static bool once = [] {
        qputenv("HOME", dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (dir.path() + "/data").toUtf8());
        // Has to follow the new variables, so that settings are not kept from the earlier
        // location.
        Settings::resetForTesting();
        return true;
    }();
    (void)once;
    return dir;
}

// Samples n points of a line that swings one and a half times while its height shrinks to half.
// wave(0, 0, 100, 10, 3) gives (0, 0), (50, -7.5) and a last point at x 100 with y about 0. n must
// be at least 2, as the step divides by n - 1.
std::vector<QPointF> wave(double x0, double y0, double w, double h, int n)
{
    std::vector<QPointF> out;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / (n - 1);
        out.emplace_back(x0 + t * w, y0 + std::sin(t * 3 * M_PI) * h * (1 - 0.5 * t));
    }
    return out;
}

// Fills the library with one drawn, one typed and one picture signature. The private folder is set
// up first, because the picture and the list are written to disk.
void seedLibrary()
{
    privateHome();
    SavedSignature drawn;
    drawn.id = QUuid::createUuid();
    drawn.kind = SignatureKind::draw;
    drawn.inkHex = QStringLiteral("#1D4ED8");
    drawn.strokes = {wave(20, 60, 220, 30, 40), wave(60, 90, 150, 8, 20)};
    std::vector<std::vector<double>> widths;
    // Gives each point of each stroke its own width, so the two lists must match in length: 40 and
    // 20 here. Widths start at 2.5 and swing between 0.5 and 4.5.
    for (const auto& s : drawn.strokes) {
        std::vector<double> w;
        for (size_t i = 0; i < s.size(); ++i)
            w.push_back(2.5 + 2 * std::sin(double(i) / 5));
        widths.push_back(w);
    }
    drawn.pointWidths = widths;

    SavedSignature typed;
    typed.id = QUuid::createUuid();
    typed.kind = SignatureKind::text;
    typed.text = QStringLiteral("Jane Smith");
    typed.fontId = QStringLiteral("savoye");
    typed.inkHex = QStringLiteral("#1F2733");

    QImage stamp(300, 120, QImage::Format_ARGB32_Premultiplied);
    stamp.fill(Qt::transparent);
    {
        // The block ends the painter before the image is saved below.
        QPainter p(&stamp);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(220, 38, 38), 8));
        // The 8 pixel pen is centred on the outline, so its outer edge lies 4 pixels inside the
        // image and is not cut off.
        p.drawRoundedRect(QRectF(8, 8, 284, 104), 18, 18);
        QFont f;
        f.setPixelSize(54);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 300, 120), Qt::AlignCenter, QStringLiteral("PAID"));
    }
    SavedSignature image;
    image.id = QUuid::createUuid();
    image.kind = SignatureKind::image;
    // The file name comes from the id, so the id must be set first. The picture is then saved
    // under this name, where the library entry expects it.
    image.imageFile = stored::uuidText(image.id) + QStringLiteral(".png");
    image.imageSize = QSizeF(300, 120);
    stamp.save(QDir(SavedSignature::libraryDirectory()).filePath(*image.imageFile));

    SavedSignature::saveAll({drawn, typed, image});
}

// Lays the sheet out at a fixed width of 600 and whatever height it asks for, then grabs it.
// Preview jobs are started by the first round of events at the latest, waited for, and their
// results delivered by the rounds after, before the grab.
QImage render(SignatureCaptureViewController& sheet)
{
    QWidget* view = sheet.view();
    view->setFixedWidth(600);
    view->adjustSize();
    view->resize(600, view->sizeHint().height());
    view->show();
    QApplication::processEvents();
    sheet.imagePane()->waitForPreviewJobs();
    QApplication::processEvents();
    QApplication::processEvents();
    return view->grab().toImage();
}

// A photographed signature: slightly grey, uneven paper with dark ink.
QImage photo()
{
    QImage image(900, 600, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Falls from 236 at the top left to 212 at the bottom right, since (899 + 599) / 60 is
            // 24 in whole numbers. Blue is 6 lower, which gives the paper a slight yellow tint.
            const int v = 236 - (x + y) / 60;
            image.setPixelColor(x, y, QColor(v, v, v - 6));
        }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 40, 70), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Each curve starts where the one before ended, so the three make one unbroken stroke.
    QPainterPath path(QPointF(120, 380));
    path.cubicTo(QPointF(200, 120), QPointF(300, 520), QPointF(380, 300));
    path.cubicTo(QPointF(450, 150), QPointF(520, 470), QPointF(620, 280));
    path.cubicTo(QPointF(680, 200), QPointF(740, 340), QPointF(800, 300));
    p.drawPath(path);
    return image;
}

} // namespace

DAVU_GALLERY(signatureSheetDraw)
{
    seedLibrary();
    // Stored before the sheet is built, so that the sheet can open on this tab.
    Settings::shared().setInteger(QStringLiteral("SignatureLastTab"), 0);
    SignatureCaptureViewController sheet(false);
    sheet.view();
    for (const auto& s : {wave(40, 110, 420, 40, 60), wave(120, 150, 260, 10, 30)}) {
        // Time starts at 0 for each stroke and advances by 0.004 to 0.014 per point, so the pen
        // seems to speed up and slow down.
        double t = 0;
        SignatureCanvasNSView* canvas = sheet.drawPane()->canvas();
        canvas->beginStroke(s.front(), t);
        for (size_t i = 1; i < s.size(); ++i)
            canvas->continueStroke(s[i], t += 0.004 + 0.01 * std::fabs(std::sin(double(i) / 7)));
        canvas->endStroke();
    }
    gallery::save(render(sheet), out, QStringLiteral("sheet-draw"));
}

DAVU_GALLERY(signatureSheetType)
{
    seedLibrary();
    Settings::shared().setInteger(QStringLiteral("SignatureLastTab"), 1);
    Settings::shared().setString(QStringLiteral("SignatureFontId"), QStringLiteral("marker"));
    SignatureCaptureViewController sheet(false);
    sheet.view();
    sheet.typePane()->nameField()->setText(QStringLiteral("  Jane Smith "));
    // The tiles and the button are refreshed by hand so that both match the new name before the
    // picture is taken.
    sheet.refreshFontTiles();
    sheet.refreshUseButton();
    gallery::save(render(sheet), out, QStringLiteral("sheet-type"));
}

DAVU_GALLERY(signatureSheetImage)
{
    seedLibrary();
    SignatureCaptureViewController sheet(false);
    sheet.view();
    sheet.imagePane()->setSource(photo());
    sheet.imagePane()->setKeepColor(false);
    // The crop view and the pane get the same rectangle, so the frame drawn and the resulting
    // preview agree. As fractions of the 900 by 600 photo it keeps x from 72 to 828 and y from 90
    // to 510.
    sheet.imagePane()->cropView()->setCropRect(QRectF(0.08, 0.15, 0.84, 0.7));
    sheet.imagePane()->setCrop(QRectF(0.08, 0.15, 0.84, 0.7));
    gallery::save(render(sheet), out, QStringLiteral("sheet-image"));

    // A second sheet, built with the other flag and given no photo, shows the image tab in its
    // empty state. The saved signatures are still there.
    SignatureCaptureViewController emptySheet(true);
    emptySheet.view();
    emptySheet.selectTab(2);
    gallery::save(render(emptySheet), out, QStringLiteral("sheet-image-empty-library-only"));
}

// The paper surfaces (pad, tiles) stay white in the dark appearance.
DAVU_GALLERY(signatureSheetDark)
{
    seedLibrary();
    setApplicationAppearance(Appearance::dark);
    // The font is not set here: settings are shared by the renders of one run, so a choice stored
    // by an earlier render still holds.
    Settings::shared().setInteger(QStringLiteral("SignatureLastTab"), 1);
    SignatureCaptureViewController sheet(false);
    sheet.view();
    gallery::save(render(sheet), out, QStringLiteral("sheet-type-dark"));
    // The appearance is application-wide, so it is cleared for renders that follow.
    setApplicationAppearance(std::nullopt);
}
