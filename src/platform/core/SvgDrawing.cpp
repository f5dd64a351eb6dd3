/*
 * Parses SVG bytes through a Maker obtained from a separately loaded module. Without a Maker,
 * parse() returns null and logs the reason once per process.
 */
#include "platform/core/SvgDrawing.h"

#include "platform/core/Log.h"
#include "platform/core/PlatformModule.h"

#include <mutex>

namespace davu {

std::unique_ptr<SvgDrawing> SvgDrawing::parse(const QByteArray& svg)
{
    QString why;
    Maker* maker = PlatformModule::api<Maker>(module, entry, &why);
    if (!maker) {
        static std::once_flag told;
        std::call_once(told, [&why] { davuLog("[Svg]", "pictures cannot be drawn: %s", qPrintable(why)); });
        return nullptr;
    }
    return maker->parse(svg);
}

} // namespace davu
