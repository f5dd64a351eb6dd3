/*
 * Builds the editor's sheets and banners with fixed sample content and saves a light and a dark
 * image of each. Both gallery entries end in shoot, which shows a widget, grows it to its size
 * hint, then switches the application's appearance and grabs. The sheets reach it through a small
 * helper that takes the controller's view. The appearance belongs to the whole application, so
 * shoot clears it before it returns.
 */
#include "Gallery.h"

#include "design/Theme.h"
#include "platform/ui/SystemAppearance.h"

#include "editor/sheets/DSMessageSheet.h"
#include "editor/sheets/GoToPageSheetController.h"
#include "editor/sheets/LinkEditSheet.h"
#include "editor/sheets/LinkOpenSheet.h"
#include "editor/sheets/NoteEntrySheet.h"
#include "editor/sheets/PasswordManageSheet.h"
#include "editor/sheets/PasswordSetSheet.h"
#include "editor/sheets/PasswordUnlockSheet.h"
#include "editor/panels/PasteStyleBannerView.h"
#include "editor/panels/SignedDocumentBannerView.h"
#include "editor/sheets/TextEntrySheet.h"

#include <QApplication>

#include <functional>
#include <memory>

using namespace davu;

namespace {

// Renders the editor's dialogs and banners in the light and the dark
// appearance for a person to look at.

void settle()
{
    // Handling one event can post another, such as a repaint after a new layout, so a single pass
    // might leave the widget half updated.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void shoot(QWidget* view, const QString& name, const QDir& out)
{
    view->show();
    // expandedTo takes the larger value in each direction, so the widget can grow but not shrink.
    // A banner given a width of 460 keeps it even if its hint is narrower.
    view->resize(view->sizeHint().expandedTo(view->size()));
    settle();
    for (const auto& [appearance, suffix] :
         {std::pair{Appearance::light, QString("light")}, std::pair{Appearance::dark, QString("dark")}}) {
        SystemAppearance::instance().overrideForTesting(false);
        setApplicationAppearance(appearance);
        // The widgets must handle the change of appearance before the grab, or the image could
        // still show the previous one.
        settle();
        gallery::save(view->grab().toImage(), out, name + "-" + suffix);
    }
    // Without this the dark choice of the last round would carry over to the next widget built.
    setApplicationAppearance(std::nullopt);
}

void sheet(DSSheetController& s, const QString& name, const QDir& out) { shoot(s.view(), name, out); }

} // namespace

DAVU_GALLERY(EditorSheets)
{
    TextEntrySheet text(QStringLiteral("Meeting notes\nsecond line"), true);
    sheet(text, "text-entry", out);
    NoteEntrySheet note(QStringLiteral("Check this figure"), NoteIconType::help, true, QStringLiteral("Ann · now"));
    sheet(note, "note-entry", out);
    LinkEditSheet::Setup setup;
    setup.pageCount = 12;
    setup.pageIndex = 3;
    setup.existing = true;
    setup.urlText = QStringLiteral("example.org");
    LinkEditSheet link(setup);
    sheet(link, "link-edit", out);
    LinkOpenSheet open(QStringLiteral("https://example.org"));
    sheet(open, "link-open", out);
    DSMessageSheet message(QStringLiteral("Password Set"),
                           QStringLiteral("The document will require this password each time it's opened."),
                           QStringLiteral("password"));
    sheet(message, "message", out);
    // The callback turns down whatever password it is given; nothing is entered here, so the sheet
    // is drawn in its first state.
    PasswordUnlockSheet unlock(QStringLiteral("Password"), QStringLiteral("This document is protected."),
                               QStringLiteral("report.pdf"), QStringLiteral("Open"), [](const QString&) { return false; });
    sheet(unlock, "password-unlock", out);
    PasswordSetSheet set(false);
    sheet(set, "password-set", out);
    PasswordManageSheet manage;
    sheet(manage, "password-manage", out);
    GoToPageSheetController go(40, 6, {});
    sheet(go, "go-to-page", out);
}

DAVU_GALLERY(EditorBanners)
{
    PasteStyleBannerView paste;
    paste.resize(460, PasteStyleBannerView::height);
    shoot(&paste, "paste-style-banner", out);
    SignedDocumentBannerView signedBanner;
    signedBanner.resize(560, SignedDocumentBannerView::height);
    shoot(&signedBanner, "signed-document-banner", out);
}
