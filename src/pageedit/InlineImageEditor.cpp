#include "pageedit/InlineImageEditor.h"

#include "strings/Strings.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace davu {

namespace {

constexpr double margin = 40; // room around the frame for the handles and the bar
constexpr double handleSize = 8;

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

InlineImageEditor::InlineImageEditor(const QRectF& frame, QWidget* parent) : QWidget(parent), m_startFrame(frame)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    m_bar = new QWidget(this);
    auto* layout = new QHBoxLayout(m_bar);
    layout->setContentsMargins(0, 0, 0, 0);
    auto add = [&](const QString& title, auto slot) {
        auto* button = new QPushButton(title, m_bar);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, slot);
        layout->addWidget(button);
    };
    add(Strings::textEditReplaceImage(), [this] {
        if (chooseImage)
            if (std::optional<QImage> image = chooseImage())
                replaceWith(*image);
    });
    add(tr("Delete"), [this] { deleteImage(); });
    add(tr("Cancel"), [this] { cancel(); });
    add(tr("Done"), [this] { done(); });
    setFrame(frame);
}

void InlineImageEditor::setFrame(const QRectF& frame)
{
    m_frame = frame;
    placeChrome();
}

QRectF InlineImageEditor::localFrame() const { return m_frame.translated(-QPointF(pos())); }

void InlineImageEditor::placeChrome()
{
    const QSize bar = m_bar->sizeHint();
    const QRectF area = m_frame.adjusted(-margin, -margin, margin, margin + bar.height());
    setGeometry(area.toAlignedRect());
    const QRectF local = localFrame();
    m_bar->setGeometry(QRect(QPoint(int(local.center().x() - bar.width() / 2.0), int(local.bottom() + 12)), bar));
    update();
}

QRectF InlineImageEditor::resized(const QRectF& frame, EditFrameHandle handle, const QPointF& delta)
{
    double left = frame.left(), top = frame.top(), right = frame.right(), bottom = frame.bottom();
    using H = EditFrameHandle;
    if (handle == H::nw || handle == H::w || handle == H::sw)
        left = std::min(left + delta.x(), right - minimumSide);
    if (handle == H::ne || handle == H::e || handle == H::se)
        right = std::max(right + delta.x(), left + minimumSide);
    if (handle == H::nw || handle == H::n || handle == H::ne)
        top = std::min(top + delta.y(), bottom - minimumSide);
    if (handle == H::sw || handle == H::s || handle == H::se)
        bottom = std::max(bottom + delta.y(), top + minimumSide);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

std::optional<EditFrameHandle> InlineImageEditor::handleAt(const QPointF& point) const
{
    for (EditFrameHandle h : allEditFrameHandles) {
        const QPointF c = handlePoint(m_frame, h);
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
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QByteArray mask(qsizetype(argb.width()) * argb.height(), '\xFF');
    bool transparent = false;
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const int alpha = qAlpha(row[x]);
            mask[qsizetype(y) * argb.width() + x] = char(alpha);
            transparent = transparent || alpha < 255;
        }
    }
    if (transparent)
        out.alphaMask = mask;
    // Transparent pixels are flattened onto white for the colour part.
    QImage rgb(argb.size(), QImage::Format_RGB32);
    rgb.fill(Qt::white);
    {
        QPainter p(&rgb);
        p.drawImage(0, 0, argb);
    }
    QBuffer buffer(&out.jpegData);
    buffer.open(QIODevice::WriteOnly);
    rgb.save(&buffer, "JPEG", 90);
    return out;
}

void InlineImageEditor::replaceWith(const QImage& image)
{
    if (image.isNull() || m_finished)
        return;
    m_replacement = encodeReplacement(image);
    done();
}

void InlineImageEditor::deleteImage()
{
    if (m_finished)
        return;
    Outcome out;
    out.kind = Outcome::Kind::remove;
    out.frame = m_frame;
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
    if (out) {
        out->frame = m_frame;
    } else if (m_frame != m_startFrame) {
        out = Outcome{Outcome::Kind::transform, m_frame};
    }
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
    const QRectF local = localFrame();
    QPen pen(QColor(255, 149, 0), 1.5);
    pen.setStyle(Qt::DashLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(local);
    p.setPen(QPen(QColor(255, 149, 0), 1));
    p.setBrush(Qt::white);
    for (EditFrameHandle h : allEditFrameHandles) {
        const QPointF c = handlePoint(local, h);
        p.drawEllipse(c, handleSize / 2, handleSize / 2);
    }
}

void InlineImageEditor::mousePressEvent(QMouseEvent* event)
{
    const QPointF point = event->position() + QPointF(pos());
    m_lastPoint = point;
    m_dragHandle = handleAt(point);
    m_dragging = m_dragHandle || m_frame.contains(point);
    if (!m_dragging)
        done(); // a press outside the frame ends the edit
}

void InlineImageEditor::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = event->position() + QPointF(pos());
    if (!m_dragging) {
        setCursor(handleAt(point) ? Qt::SizeAllCursor : m_frame.contains(point) ? Qt::OpenHandCursor : Qt::ArrowCursor);
        return;
    }
    const QPointF delta = point - m_lastPoint;
    m_lastPoint = point;
    setFrame(m_dragHandle ? resized(m_frame, *m_dragHandle, delta) : m_frame.translated(delta));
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
