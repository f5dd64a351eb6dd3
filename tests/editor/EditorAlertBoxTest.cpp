// The editor's export alerts as the desktop shows them: Escape answers with
// the last button, as "Done" or "OK" would.
#include "editor/EditorExportPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace davu;

TEST(EditorAlertBoxTest, EscapePressesTheLastButton)
{
    struct Case {
        QStringList buttons;
        int expected;
    };
    const Case cases[] = {
        {{QStringLiteral("Open in Editor"), QStringLiteral("Show in Folder"), QStringLiteral("Done")}, 2},
        {{QStringLiteral("OK")}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons.join(QLatin1Char(',')).toStdString());
        bool pressed = false;
        QTimer::singleShot(0, [&pressed] {
            QPointer<QDialog> box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box)
                return;
            QTest::keyClick(box, Qt::Key_Escape);
            pressed = true;
            // A box that ignored Escape is ended without an answer, so the test fails rather than hangs.
            if (box && box->isVisible())
                box->done(QDialog::Rejected);
        });
        const int answer = runEditorAlertBox({QStringLiteral("File size reduced"), QStringLiteral("Smaller"), c.buttons},
                                             nullptr);
        EXPECT_TRUE(pressed);
        EXPECT_EQ(answer, c.expected);
    }
}
