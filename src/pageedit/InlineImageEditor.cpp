#include "pageedit/InlineImageEditor.h"

#include "design/DSPalette.h"
#include "strings/Strings.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace davu {

namespace {

constexpr double handleSize = 8;
constexpr double barGap = 20;
constexpr double edgeGap = 4;
const QColor frameColor(255, 149, 0);

QPointF handlePoint(const QRectF& r, EditFrameHandle h)
{
    switch (h) {
    case EditFrameHandle::nw: return r.topLeft();
    case EditFrameHandle::n: return {r.center().x(), r.top()};
    case EditFrameHandle::ne: return r.topRight();
    case EditFrameHandle::e: return {r.right(), r.center().y()};
    case EditFrameHandle::se: return r.bottomRight();
    case EditFrameHandle::s: return {r.center().x(), r.bottom()};
    case EditFrameHandle::sw: return r.bottomLeft();
    case EditFrameHandle::w: return {r.left(), r.center().y()};
    }
    return r.center();
}

} // namespace

InlineImageEditor::InlineImageEditor(const QRectF& pageRect, const QRectF& pageBounds,
                                     std::function<QTransform()> pageToHost, QWidget* parent)
    : QWidget(parent), m_target(pageRect), m_pageFrame(pageRect), m_pageBounds(pageBounds),
      m_pageToHost(std::move(pageToHost))
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("imageEditBar"));
    m_bar->setAttribute(Qt::WA_StyledBackground);
    m_bar->setStyleSheet(QStringLiteral("#imageEditBar { background: %1; border: 1px solid %2; border-radius: 8px; }")
                             .arg(DSPalette::editBarFill().light().name(QColor::HexArgb),
                                  DSPalette::editBarBorder().light().name(QColor::HexArgb)));
    auto* layout = new QHBoxLayout(m_bar);
    layout->setContentsMargins(8, 3, 8, 3);
    layout->setSpacing(6);
    auto add = [&](const QString& title, auto slot) {
        auto* button = new QPushButton(title, m_bar);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, slot);
        layout->addWidget(button);
        return button;
    };
    add(Strings::textEditReplaceImage(), [this] {
        if (chooseImage)
            if (std::optional<QImage> image = chooseImage())
                replaceWith(*image);
    });
    add(Strings::commonDelete(), [this] { deleteImage(); })->setStyleSheet(QStringLiteral("color: #d70015;"));
    add(Strings::commonCancel(), [this] { cancel(); });
    add(Strings::commonDone(), [this] { done(); })->setDefault(true);
    relayout();
}

QTransform InlineImageEditor::toHost() const { return m_pageToHost ? m_pageToHost() : QTransform(); }

QRectF InlineImageEditor::frame() const { return toHost().mapRect(m_pageFrame); }

QRectF InlineImageEditor::local(const QRectF& hostRect) const { return hostRect.translated(-QPointF(pos())); }

void InlineImageEditor::setFrame(const QRectF& hostFrame)
{
    bool invertible = false;
    const QTransform back = toHost().inverted(&invertible);
    if (!invertible || m_finished)
        return; // the view is gone: the frame stays as it was
    m_pageFrame = clampedToPage(back.mapRect(hostFrame), m_pageBounds);
    relayout();
}

void InlineImageEditor::relayout()
{
    const QRectF old = toHost().mapRect(m_target);
    const QRectF now = frame();
    // The bar sits above the frame, or below it when there is no room above.
    const QSize barSize(std::max(300, m_bar->sizeHint().width() + 16), 34);
    const QWidget* host = parentWidget();
    const double hostWidth = host ? host->width() : now.right() + barSize.width();
    const double x = std::min(std::max(edgeGap, now.center().x() - barSize.width() / 2.0),
                              std::max(edgeGap, hostWidth - barSize.width() - edgeGap));
    double y = now.top() - barGap - barSize.height();
    if (y < edgeGap)
        y = now.bottom() + barGap;
    const QRectF bar(QPointF(x, y), barSize);
    const QRectF area = old.united(now).adjusted(-handleSize, -handleSize, handleSize, handleSize).united(bar);
    setGeometry(area.toAlignedRect());
    m_bar->setGeometry(local(bar).toAlignedRect());
    update();
}

void InlineImageEditor::setPreview(const QImage& current, const QColor& pageColor)
{
    m_preview = current;
    m_pageColor = pageColor.isValid() ? pageColor : QColor(Qt::white);
    update();
}

QRectF InlineImageEditor::resized(const QRectF& frame, EditFrameHandle handle, const QPointF& delta, double minimum)
{
    double left = frame.left(), top = frame.top(), right = frame.right(), bottom = frame.bottom();
    using H = EditFrameHandle;
    if (handle == H::nw || handle == H::w || handle == H::sw)
        left = std::min(left + delta.x(), right - minimum);
    if (handle == H::ne || handle == H::e || handle == H::se)
        right = std::max(right + delta.x(), left + minimum);
    if (handle == H::nw || handle == H::n || handle == H::ne)
        top = std::min(top + delta.y(), bottom - minimum);
    if (handle == H::sw || handle == H::s || handle == H::se)
        bottom = std::max(bottom + delta.y(), top + minimum);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QRectF InlineImageEditor::clampedToPage(const QRectF& frame, const QRectF& m)
{
    if (m.isEmpty())
        return frame;
    const double x = std::min(std::max(frame.left(), m.left()), m.right() - std::min(frame.width(), m.width()));
    const double y = std::min(std::max(frame.top(), m.top()), m.bottom() - std::min(frame.height(), m.height()));
    return QRectF(QPointF(x, y), frame.size());
}

std::optional<EditFrameHandle> InlineImageEditor::handleAt(const QPointF& point) const
{
    const QRectF f = frame();
    for (EditFrameHandle h : allEditFrameHandles) {
        const QPointF c = handlePoint(f, h);
        if (std::abs(point.x() - c.x()) <= handleSize && std::abs(point.y() - c.y()) <= handleSize)
            return h;
    }
    return std::nullopt;
}

InlineImageEditor::Outcome InlineImageEditor::encodeReplacement(const QImage& source)
{
    QImage image = source;
    if (std::max(image.width(), image.height()) > maximumPixels)
        image = image.scaled(maximumPixels, maximumPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    Outcome out;
    out.kind = Outcome::Kind::replace;
    out.pixelWidth = image.width();
    out.pixelHeight = image.height();
    // Straight (not premultiplied) colour: a half-transparent pixel keeps its
    // own colour and the mask carries its opacity; a fully transparent one is white.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QImage rgb(argb.size(), QImage::Format_RGB32);
    QByteArray mask(qsizetype(argb.width()) * argb.height(), '\xFF');
    bool transparent = false;
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(rgb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const int alpha = qAlpha(row[x]);
            mask[qsizetype(y) * argb.width() + x] = char(alpha);
            transparent = transparent || alpha < 255;
            out[x] = alpha == 0 ? qRgb(255, 255, 255) : (row[x] | 0xFF000000u);
        }
    }
    if (transparent)
        out.alphaMask = mask;
    QBuffer buffer(&out.jpegData);
    buffer.open(QIODevice::WriteOnly);
    rgb.save(&buffer, "JPEG", 85);
    return out;
}

void InlineImageEditor::replaceWith(const QImage& image)
{
    if (image.isNull() || m_finished)
        return;
    Outcome encoded = encodeReplacement(image);
    if (encoded.jpegData.isEmpty())
        return; // nothing that could be written into the page: the image stays as it is
    m_replacement = std::move(encoded);
    m_replacementShown = image.width() > maximumPreviewPixels || image.height() > maximumPreviewPixels
        ? image.scaled(maximumPreviewPixels, maximumPreviewPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : image;
    update();
}

void InlineImageEditor::deleteImage()
{
    if (m_finished)
        return;
    Outcome out;
    out.kind = Outcome::Kind::remove;
    out.frame = m_pageFrame;
    auto deliver = onCommit;
    finish();
    if (deliver)
        deliver(out);
}

void InlineImageEditor::done()
{
    if (m_finished)
        return;
    std::optional<Outcome> out = m_replacement;
    if (out)
        out->frame = m_pageFrame;
    else if (m_pageFrame != m_target)
        out = Outcome{Outcome::Kind::transform, m_pageFrame};
    auto deliver = onCommit;
    finish();
    if (out && deliver)
        deliver(*out);
}

void InlineImageEditor::cancel()
{
    if (!m_finished)
        finish();
}

void InlineImageEditor::finish()
{
    m_finished = true;
    hide();
    if (onEnd)
        onEnd();
}

void InlineImageEditor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The old place, hidden; the picture stretched into the new frame.
    p.fillRect(local(toHost().mapRect(m_target)), m_pageColor);
    const QRectF f = local(frame());
    const QImage& shown = m_replacementShown.isNull() ? m_preview : m_replacementShown;
    if (!shown.isNull())
        p.drawImage(f, shown);
    p.setPen(QPen(frameColor, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(f, 3, 3);
    p.setPen(QPen(frameColor, 1));
    p.setBrush(Qt::white);
    for (EditFrameHandle h : allEditFrameHandles)
        p.drawEllipse(handlePoint(f, h), handleSize / 2, handleSize / 2);
}

void InlineImageEditor::mousePressEvent(QMouseEvent* event)
{
    const QPointF point = event->position() + QPointF(pos());
    m_lastPoint = point;
    m_dragHandle = handleAt(point);
    // A press beside the frame neither commits nor cancels: only the bar ends the edit.
    m_dragging = m_dragHandle || frame().contains(point);
}

void InlineImageEditor::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = event->position() + QPointF(pos());
    if (!m_dragging) {
        setCursor(handleAt(point) ? Qt::SizeAllCursor : frame().contains(point) ? Qt::OpenHandCursor : Qt::ArrowCursor);
        return;
    }
    const QPointF delta = point - m_lastPoint;
    m_lastPoint = point;
    const double scale = std::max(std::abs(toHost().m11()) + std::abs(toHost().m12()), 0.01);
    const QRectF f = frame();
    setFrame(m_dragHandle ? resized(f, *m_dragHandle, delta, minimumSide * scale) : f.translated(delta));
}

void InlineImageEditor::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
    m_dragHandle.reset();
}

void InlineImageEditor::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: done(); return;
    case Qt::Key_Escape: cancel(); return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete: deleteImage(); return;
    default: QWidget::keyPressEvent(event);
    }
}

} // namespace davu
