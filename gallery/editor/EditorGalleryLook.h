#pragma once
// Renders one widget in the light and then the dark appearance.
#include "Gallery.h"

#include "design/Theme.h"
#include "platform/ui/SystemAppearance.h"

#include <QCoreApplication>
#include <QThread>
#include <QWidget>

#include <functional>

namespace davu::gallery {

inline void settleEditorGallery(int turns = 5)
{
    for (int i = 0; i < turns; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// prepare runs after each change of appearance, before the grab.
inline void shootLightAndDark(QWidget* view, const QString& name, const QDir& out,
                              const std::function<void()>& prepare = {})
{
    view->show();
    settleEditorGallery();
    for (const auto& [appearance, suffix] :
         {std::pair{Appearance::light, QString("light")}, std::pair{Appearance::dark, QString("dark")}}) {
        SystemAppearance::instance().overrideForTesting(false);
        setApplicationAppearance(appearance);
        settleEditorGallery();
        if (prepare)
            prepare();
        save(view->grab().toImage(), out, name + "-" + suffix);
    }
    setApplicationAppearance(std::nullopt);
}

} // namespace davu::gallery
