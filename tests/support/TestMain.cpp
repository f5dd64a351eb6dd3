#include <gtest/gtest.h>

#include <QApplication>

#include "TempEnvironment.h"

// Every test executable shares this main: GUI code runs on the offscreen
// platform and the process starts with private home, config and data folders.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    davu::test::TempEnvironment processEnvironment;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Davu ROR"));
    QApplication::setOrganizationName(QStringLiteral("Davu ROR"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
