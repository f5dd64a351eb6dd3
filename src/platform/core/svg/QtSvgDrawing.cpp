// The SVG module: pictures drawn by Qt Svg.
#include "platform/core/PlatformModule.h"
#include "platform/core/SvgDrawing.h"

#include <QPainter>
#include <QSvgRenderer>

namespace davu {
namespace {

// The renderer parses in the constructor, which cannot return failure, so isValid() must be asked
// before the drawing is handed out.
class QtSvgDrawing : public SvgDrawing {
public:
    explicit QtSvgDrawing(const QByteArray& svg) : m_renderer(svg)
    {
        // Makes render() fill the target: a 10 by 10 view box covers all of a 200 by 50 target,
        // stretched.
        m_renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
    }

    bool isValid() const { return m_renderer.isValid(); }
    QRectF viewBox() const override { return m_renderer.viewBoxF(); }

    void render(QPainter& painter, const QRectF& target) override { m_renderer.render(&painter, target); }

private:
    QSvgRenderer m_renderer;
};

class QtSvgMaker : public SvgDrawing::Maker {
public:
    std::unique_ptr<SvgDrawing> parse(const QByteArray& svg) override
    {
        auto drawing = std::make_unique<QtSvgDrawing>(svg);
        if (!drawing->isValid())
            return nullptr;
        return drawing;
    }
};

} // namespace
} // namespace davu

// The first name must match SvgDrawing::entry, which SvgDrawing::parse() passes when it asks for
// the Maker.
DAVU_MODULE_ENTRY(davuSvgDrawings, davu::SvgDrawing::Maker, davu::QtSvgMaker)
