// The editor window as a person sees it: light and dark, each display
// direction and page theme, and the display options popover.
#include "Gallery.h"

#include "app/WelcomeDocument.h"
#include "design/SolidPopoverController.h"
#include "design/Theme.h"
#include "editor/EditorDisplayOptionsPopover.h"
#include "editor/EditorViewController.h"
#include "editor/EditorToolActivation.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorZoomControls.h"
#include "model/AnnotationStore.h"
#include "model/InkAnnotation.h"
#include "model/ShapeAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/ui/PageView.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QThread>

using namespace davu;
using davu::gallery::save;

namespace {

// A real document from the system when there is one, else our welcome page.
PdfDocument sampleDocument()
{
    // Tried in order. A file that exists but cannot be opened is passed over like a missing one,
    // so pictures can differ between machines depending on which of these is installed.
    const char* candidates[] = {"/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf",
                                "/usr/share/doc/libtasn1-doc/libtasn1.pdf"};
    for (const char* path : candidates) {
        if (QFile::exists(QString::fromLatin1(path))) {
            if (auto document = PdfDocument::openFile(QString::fromLatin1(path)))
                return document.value();
        }
    }
    // Built in memory, so this fallback needs no file on disk.
    return PdfDocument::openData(WelcomeDocument::pdfData()).value();
}

// Waits in rounds of event handling and a 20 ms sleep, then grabs the whole window. It stops when
// the page view reports idle, but not before the 17th round (i = 16), which is at least 340 ms.
// After 100 rounds it grabs whatever is there, so a render that never ends cannot hang the
// gallery.
QImage shoot(EditorViewController& editor)
{
    // Let the background renders arrive before grabbing.
    for (int i = 0; i < 100; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
        if (editor.pageView()->renderingIdle() && i > 15)
            break;
    }
    return editor.grab().toImage();
}

} // namespace

// One editor per look goes through all the states in turn, so each picture shows what earlier
// steps left behind. The two annotations stay for the rest of the round, while selection, display
// direction and page theme are set back after use.
DAVU_GALLERY(editorWindow)
{
    const std::pair<AppTheme::Value, const char*> appearances[] = {{AppTheme::light, "light"}, {AppTheme::dark, "dark"}};
    for (const auto& [appearance, name] : appearances) {
        AppTheme::apply(appearance);
        EditorViewController editor;
        editor.resize(1200, 780);
        editor.show();
        editor.loader().setPendingDocument(sampleDocument());
        editor.loader().loadPendingDocument();
        save(shoot(editor), out, QStringLiteral("editor-%1").arg(QLatin1String(name)));

        // Annotations drawn over the page, one selected, and the draw tools shown.
        ShapeAnnotation shape;
        // Assigns the whole base part, id and bounds included. The corner points below read these
        // bounds, and the colour is set afterwards so that it is not overwritten.
        static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(0, QRectF(90, 120, 220, 110));
        shape.startPoint = shape.bounds.topLeft();
        shape.endPoint = shape.bounds.bottomRight();
        shape.lineWidth = 3;
        shape.color = QStringLiteral("#E5484D");
        editor.store().addAnnotation(shape);
        InkAnnotation ink;
        ink.strokes = {{QPointF(120, 300), QPointF(180, 340), QPointF(240, 310), QPointF(320, 360)}};
        ink.lineWidth = 4;
        // Follows the strokes, because the bounds are computed from them. The 4 is the same value
        // as lineWidth and should change along with it.
        static_cast<AnnotationBase&>(ink) = AnnotationBase::fresh(0, InkAnnotation::strokeBounds(ink.strokes, 4));
        ink.color = QStringLiteral("#2F6FEB");
        editor.store().addAnnotation(ink);
        editor.activation().chooseTab(EditorTab::draw);
        // Selects by the id given by fresh, which the stored annotation shares with this local
        // one.
        editor.store().select(shape.id);
        save(shoot(editor), out, QStringLiteral("editor-%1-annotated").arg(QLatin1String(name)));
        // Keeps the selection frame out of the pictures that follow.
        editor.store().select(std::nullopt);

        const std::pair<EditorDisplayDirection, const char*> directions[] = {
            {EditorDisplayDirection::horizontal, "horizontal"}, {EditorDisplayDirection::book, "book"}};
        for (const auto& [direction, label] : directions) {
            editor.display()->applyDisplayDirection(direction, false);
            save(shoot(editor), out, QStringLiteral("editor-%1-%2").arg(QLatin1String(name), QLatin1String(label)));
        }
        // Returns to vertical so that the page themes are shown in one and the same layout.
        editor.display()->applyDisplayDirection(EditorDisplayDirection::vertical, false);
        // The label darkpage keeps the page theme apart from the dark look of the application:
        // editor-light-darkpage is a dark page in a light window.
        const std::pair<EditorPageTheme, const char*> themes[] = {{EditorPageTheme::sepia, "sepia"},
                                                                  {EditorPageTheme::dark, "darkpage"}};
        for (const auto& [theme, label] : themes) {
            editor.display()->applyPageTheme(theme, false);
            save(shoot(editor), out, QStringLiteral("editor-%1-%2").arg(QLatin1String(name), QLatin1String(label)));
        }
        editor.display()->applyPageTheme(EditorPageTheme::light, false);

        EditorDisplayOptionsPopover* options = editor.zoomControls()->showDisplayOptions();
        // One pass of events instead of the wait in shoot, since only the popover is grabbed and
        // not the rendered pages.
        QApplication::processEvents();
        if (QWidget* popover = options->popover())
            save(popover->grab().toImage(), out, QStringLiteral("display-options-%1").arg(QLatin1String(name)));
    }
}
