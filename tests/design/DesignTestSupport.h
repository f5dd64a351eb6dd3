#pragma once

#include "design/Theme.h"
#include "platform/ui/SystemAppearance.h"
#include "support/TempEnvironment.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace davu::test {

// Each design test starts in the light appearance with private settings.
class DesignTest : public ::testing::Test {
protected:
    void SetUp() override { setAppearance(std::nullopt, false); }
    void TearDown() override { setAppearance(std::nullopt, false); }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    static void setAppearance(std::optional<Appearance> app, bool systemDark)
    {
        SystemAppearance::instance().overrideForTesting(systemDark);
        setApplicationAppearance(app);
        settle();
    }
    static void hover(QWidget* w, bool inside)
    {
        if (inside) {
            QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QApplication::sendEvent(w, &e);
        } else {
            QEvent e(QEvent::Leave);
            QApplication::sendEvent(w, &e);
        }
    }
    // Shows a widget in its own window and lays it out.
    static void showLaidOut(QWidget* w)
    {
        w->show();
        w->adjustSize();
        settle();
    }
    // A click that goes through the window's own hit testing.
    static void clickAt(QWidget* window, QPoint pos)
    {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, pos);
        settle();
    }

    TempEnvironment env;
};

} // namespace davu::test
