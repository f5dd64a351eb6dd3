#include "Gallery.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <utility>
#include <vector>

namespace davu::gallery {
namespace {
std::vector<std::pair<const char*, RenderFn>>& renders()
{
    static std::vector<std::pair<const char*, RenderFn>> list;
    return list;
}
} // namespace

Registrar::Registrar(const char* name, RenderFn fn) { renders().emplace_back(name, fn); }

bool save(const QImage& image, const QDir& out, const QString& name)
{
    const QString path = out.filePath(name + QStringLiteral(".png"));
    const bool ok = !image.isNull() && image.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace davu::gallery

// Usage: gallery_<area> OUTPUT_FOLDER
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Private settings and files for the whole run: renders switch
    // appearances and display options and fill a Documents folder, which must
    // never touch the user's own.
    QTemporaryDir scratch;
    qputenv("XDG_CONFIG_HOME", scratch.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", scratch.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("HOME", scratch.filePath(QStringLiteral("home")).toLocal8Bit());
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    QDir out;
    if (!out.mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }
    out.setPath(folder);
    for (const auto& [name, fn] : davu::gallery::renders()) {
        std::printf("== %s\n", name);
        fn(out);
    }
    return 0;
}
