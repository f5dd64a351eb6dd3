#include "app/Application.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

namespace davu {

int runApplication(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Davu ROR"));
    QApplication::setApplicationDisplayName(QStringLiteral("Davu ROR"));
    QApplication::setOrganizationName(QStringLiteral("Davu ROR"));

    // The home window replaces this placeholder once it exists.
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Davu ROR"));
    auto* label = new QLabel(QStringLiteral("Davu ROR"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(1000, 640);
    window.show();
    return QApplication::exec();
}

} // namespace davu
