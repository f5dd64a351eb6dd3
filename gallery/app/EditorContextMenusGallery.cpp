// The menus of a secondary click over the pages: on the page, on one
// annotation, on a locked one and on a multiple selection (with its Align
// submenu), light and dark.
#include "Gallery.h"

#include "editor/EditorContextMenus.h"
#include "editor/EditorViewController.h"
#include "editor/EditorToolActivation.h"
#include "editor/EditorDocumentLoader.h"
#include "app/WelcomeDocument.h"
#include "design/Theme.h"
#include "model/AnnotationStore.h"
#include "model/ShapeAnnotation.h"
#include "platform/pdf/PdfDocument.h"

#include <QApplication>
#include <QMenu>
#include <QThread>

using namespace davu;
using davu::gallery::save;

namespace {

// Opens the context menus of a live editor and saves a picture of each. contextMenusBox makes the
// rectangles placed on the first page, the editor returns a menu for a given page point, and
// contextMenusShoot shows, settles, grabs and closes it. The click points are chosen to match the
// rectangles, so moving one means moving the other. Settling takes 10 rounds of event handling, at
// least 100 ms, to let the menu lay itself out.
void contextMenusSettle()
{
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

AnyAnnotation contextMenusBox(QRectF bounds, bool locked = false)
{
    ShapeAnnotation shape;
    // Replaces the whole base part of the shape with a fresh id, page and bounds, so it must come
    // before single fields are set, or it could wipe them out.
    static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(0, bounds);
    shape.shapeType = ShapeType::rectangle;
    shape.isLocked = locked;
    return AnyAnnotation(shape);
}

// Uses popup, which returns at once, since exec would block until the menu closes. The caller
// keeps ownership, and the menu must outlive this call.
void contextMenusShoot(QMenu& menu, const QDir& out, const QString& name)
{
    menu.popup(QPoint(0, 0));
    contextMenusSettle();
    save(menu.grab().toImage(), out, name);
    menu.close();
}

} // namespace

DAVU_GALLERY(editorContextMenus)
{
    const std::pair<AppTheme::Value, const char*> appearances[] = {{AppTheme::light, "light"}, {AppTheme::dark, "dark"}};
    for (const auto& [appearance, name] : appearances) {
        AppTheme::apply(appearance);
        const QLatin1String look(name);
        EditorViewController editor;
        editor.loader().setPendingDocument(PdfDocument::openData(WelcomeDocument::pdfData()).value());
        editor.loader().loadPendingDocument();
        editor.resize(1200, 760);
        editor.show();
        contextMenusSettle();
        AnnotationStore& store = editor.store();
        const AnyAnnotation plain = contextMenusBox({100, 100, 50, 50});
        const AnyAnnotation locked = contextMenusBox({200, 100, 50, 50}, true);
        std::vector<AnyAnnotation> group;
        // Three boxes of 40 x 40 starting at x = 100, 160 and 220, leaving gaps of 20.
        for (int i = 0; i < 3; ++i)
            group.push_back(contextMenusBox({100.0 + 60 * i, 400, 40, 40}));
        store.addAnnotations({plain, locked, group[0], group[1], group[2]});

        // The point lies outside all five boxes, so the page itself is hit. The returned menu is a
        // temporary that lives until the end of the full statement, long enough for the picture.
        contextMenusShoot(*editor.contextMenus().contextMenu({400, 650}, 0), out, QStringLiteral("context-page-%1").arg(look));
        // The centre of the plain box, 100 + 25 on both axes; the next call uses the centre of the
        // locked one.
        contextMenusShoot(*editor.contextMenus().contextMenu({125, 125}, 0), out, QStringLiteral("context-annotation-%1").arg(look));
        contextMenusShoot(*editor.contextMenus().contextMenu({225, 125}, 0), out, QStringLiteral("context-locked-%1").arg(look));

        // Drops the single selection before switching to the multiple one, so the two do not mix.
        store.select(std::nullopt);
        editor.activation().activate(EditorTool(EditorTool::Kind::multiSelect));
        store.setMultiSelection({group[0].id(), group[1].id(), group[2].id()});
        // Kept in a variable, unlike the menus above, because its submenu is photographed after
        // it. The point is the centre of the first box in the group.
        const std::unique_ptr<QMenu> multi = editor.contextMenus().contextMenu({120, 420}, 0);
        contextMenusShoot(*multi, out, QStringLiteral("context-multi-%1").arg(look));
        for (QAction* item : multi->actions())
            if (item->menu())
                contextMenusShoot(*item->menu(), out, QStringLiteral("context-multi-align-%1").arg(look));
        store.setMultiSelection({});
    }
    // The theme belongs to the application and not to this editor, so the dark look of the last
    // round would otherwise remain.
    AppTheme::apply(AppTheme::light);
}
