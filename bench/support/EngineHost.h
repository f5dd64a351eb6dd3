#pragma once
// A one-shot engine process, as a comparison starts one: the application
// object its work needs and no more. QGuiApplication loads the platform
// plugin and has fontconfig read its whole configuration, which costs a
// short tool run as much as its work; only work that lays out text needs
// it. Reading, writing and rendering pages into images run under
// QCoreApplication, as a command-line tool would.
#include <QCoreApplication>
#include <QGuiApplication>

#include <functional>

namespace davu::bench {

enum class EngineNeeds {
    files, // reads and writes documents, renders pages into images
    fonts, // lays out text (watermarks, stamps, typeset pages)
};

inline int runEngineProcess(int& argc, char** argv, EngineNeeds needs, const std::function<int()>& work)
{
    if (needs == EngineNeeds::fonts) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return work();
    }
    QCoreApplication app(argc, argv);
    return work();
}

} // namespace davu::bench
