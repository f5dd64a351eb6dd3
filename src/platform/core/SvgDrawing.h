#pragma once

#include <QByteArray>
#include <QRectF>

#include <memory>

class QPainter;

namespace davu {

// One parsed SVG document, drawn with QPainter. Qt Svg lives in a module
// loaded the first time a picture is parsed: processes that draw no icon or
// stamp picture (the one-shot tools, most headless work) never load it.
class SvgDrawing {
public:
    static constexpr const char* module = "davu_svg";
    static constexpr const char* entry = "davuSvgDrawings";

    // Makes the drawings; the module's one entry point.
    class Maker {
    public:
        virtual ~Maker() = default;
        virtual std::unique_ptr<SvgDrawing> parse(const QByteArray& svg) = 0;
    };

    // The document parsed; null when it is not valid SVG or the module
    // cannot be loaded.
    static std::unique_ptr<SvgDrawing> parse(const QByteArray& svg);

    virtual ~SvgDrawing() = default;
    virtual QRectF viewBox() const = 0;
    // Draws the view box stretched over `target`. One drawing serves one
    // thread at a time.
    virtual void render(QPainter& painter, const QRectF& target) = 0;
};

} // namespace davu
