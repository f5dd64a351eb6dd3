// Standard icons made when first drawn: the same answers as the wrapped
// style's; and a window with the menu bar and Open Recent shown and laid out
// without loading Qt's image-format plugins.
#include "app/DeferredIconStyle.h"
#include "app/RecentDocumentsMenu.h"
#include "platform/core/RecentDocuments.h"

#include "support/TempEnvironment.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <gtest/gtest.h>

#include <memory>

using namespace davu;

namespace {

// Looks for a loaded plugin by its path in the process's own memory map, since Qt keeps these
// plugins in a directory named imageformats. When the map cannot be opened the answer is false,
// the same as for not loaded.
bool imageFormatPluginsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

} // namespace

// Two separate Fusion styles are asked the same questions, one directly and one through the
// wrapper, and compared by sizes, by pixmaps and by what they paint.
TEST(DeferredIconStyle, DrawsEveryIconAsTheWrappedStyleDoes)
{
    const std::unique_ptr<QStyle> direct(QStyleFactory::create(QStringLiteral("Fusion")));
    DeferredIconStyle deferred(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton, QStyle::SP_FileIcon,
          QStyle::SP_DialogOkButton, QStyle::SP_ArrowBack, QStyle::SP_CustomBase}) {
        // The direction has to reach the wrapped style through the option: Fusion's back arrow,
        // for one, points the other way in a right-to-left layout.
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(testing::Message() << "icon " << which << ", direction " << direction);
            QStyleOption option;
            option.direction = direction;
            const QIcon expected = direct->standardIcon(which, &option);
            const QIcon icon = deferred.standardIcon(which, &option);
            EXPECT_EQ(icon.isNull(), expected.isNull());
            // An icon the style lacks must be null on both sides; there is then nothing further to
            // compare.
            if (expected.isNull())
                continue;
            EXPECT_EQ(icon.availableSizes(), expected.availableSizes());
            for (const int extent : {8, 16, 24, 32}) {
                EXPECT_EQ(icon.actualSize(QSize(extent, extent)), expected.actualSize(QSize(extent, extent)));
                EXPECT_EQ(icon.pixmap(extent).toImage(), expected.pixmap(extent).toImage());
                // At a ratio of 2 an extent of 16 asks for up to 32 pixels a side, so the choice
                // of size on high-density screens is compared too.
                EXPECT_EQ(icon.pixmap(QSize(extent, extent), 2.0).toImage(), expected.pixmap(QSize(extent, extent), 2.0).toImage());
            }
            // The icon goes into a 24-pixel square at (4, 4) of a 40-pixel canvas, which leaves 4
            // pixels free at the left and top and 12 at the right and bottom. Painting outside the
            // square, or aligned differently in it, shows up as a difference.
            QImage painted(40, 40, QImage::Format_ARGB32_Premultiplied);
            QImage paintedExpected = painted;
            // A new QImage holds undefined pixels, so both are cleared first; filling also
            // detaches the copy from the pixels it shares.
            painted.fill(Qt::transparent);
            paintedExpected.fill(Qt::transparent);
            {
                // The block ends both painters before the images are compared.
                QPainter a(&painted);
                icon.paint(&a, QRect(4, 4, 24, 24));
                QPainter b(&paintedExpected);
                expected.paint(&b, QRect(4, 4, 24, 24));
            }
            EXPECT_EQ(painted, paintedExpected);
        }
    }
}

TEST(DeferredIconStyle, AWindowWithItsMenusLaidOutLoadsNoImageFormatPlugin)
{
    // A loaded plugin stays mapped, so after an earlier load this test could not tell whether the
    // window caused it.
    if (imageFormatPluginsLoaded())
        GTEST_SKIP() << "an earlier test in this process loaded them";
    test::TempEnvironment env;
    const QString document = QDir(env.root()).filePath(QStringLiteral("report.pdf"));
    // Opening for writing creates the empty file, and the temporary closes it at the end of the
    // statement.
    QFile(document).open(QIODevice::WriteOnly);
    RecentDocuments::noteNewRecentDocument(document);
    // The name is kept rather than the pointer, because QApplication deletes the old style when a
    // new one is set.
    const QString previous = QApplication::style()->name();
    DeferredIconStyle::install();
    {
        QMainWindow window;
        auto* bar = new QMenuBar(&window);
        QMenu* file = bar->addMenu(QStringLiteral("File"));
        file->addAction(QStringLiteral("Open"));
        QMenu* recent = RecentDocumentsMenu::makeMenu(file);
        file->addMenu(recent);
        window.setMenuBar(bar);
        window.show();
        // As an editor window's fade-in does: its menus are laid out unseen.
        recent->adjustSize();
        // Pending layout and paint events run here, so the check below covers them as well.
        QApplication::processEvents();
        // This has to come before the menu is opened, since from then on real icons are asked for.
        EXPECT_FALSE(imageFormatPluginsLoaded());
        // Opened, the menu shows each file with its icon.
        recent->popup(QPoint(0, 0));
        // Calling first() on an empty list is undefined, so the test stops here if the menu was
        // not filled.
        ASSERT_FALSE(recent->actions().isEmpty());
        EXPECT_EQ(recent->actions().first()->property("davuRecentPath").toString(), document);
        EXPECT_FALSE(recent->actions().first()->icon().isNull());
        recent->close();
    }
    // The window is already gone at this point, so no widget of this test lives through the change
    // of style.
    QApplication::setStyle(previous);
    RecentDocuments::clearRecentDocuments();
}
