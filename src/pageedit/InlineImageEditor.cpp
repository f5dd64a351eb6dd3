/*
 * Keeps an image's frame in page space and maps it to the parent through m_pageToHost at each use.
 * Drags come in through moveBy and resizeBy, and setFrame maps the result back, clamps it and
 * calls relayout. A replacement is encoded when picked but held until done, which delivers it, or
 * a plain transform if just the frame changed; deleteImage delivers a removal. These and cancel go
 * through finish, which marks the editor finished, hides it and calls onEnd before any onCommit.
 */
#include "pageedit/InlineImageEditor.h"

#include "design/DSPalette.h"
#include "design/Theme.h"
#include "design/WidgetText.h"
#include "pageedit/DragHandleView.h"
#include "pageedit/InlineEditLayout.h"
#include "strings/Strings.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace davu {

namespace {

// These lengths are in the parent's coordinates, so the handles and gaps keep their size at any
// zoom.
constexpr double handleSide = 28;
constexpr double barGap = 20;
constexpr double edgeGap = 4;
const QColor frameColor(255, 149, 0);

} // namespace

InlineImageEditor::InlineImageEditor(const QRectF& pageRect, const QRectF& pageBounds,
                                     std::function<QTransform()> pageToHost, QWidget* parent)
    : QWidget(parent), m_target(pageRect), m_pageFrame(pageRect), m_pageBounds(pageBounds),
      m_pageToHost(std::move(pageToHost))
{
    // keyPressEvent needs the focus. The bar's buttons refuse it, so Return, Escape and Delete
    // still reach the editor after a click on one.
    setFocusPolicy(Qt::StrongFocus);
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("imageEditBar"));
    m_bar->setAttribute(Qt::WA_StyledBackground);
    // The bar and its buttons follow the appearance: its buttons are the
    // toolkit's, drawn in the appearance's own colours.
    ThemeCenter::shared().registerView(m_bar, QStringLiteral("bar"), [](QWidget* bar) {
        // HexArgb keeps the colour's alpha, which a plain name() would drop.
        bar->setStyleSheet(QStringLiteral("#imageEditBar { background: %1; border: 1px solid %2; border-radius: 8px; }")
                               .arg(resolvedCGColor(bar, DSPalette::editBarFill()).name(QColor::HexArgb),
                                    resolvedCGColor(bar, DSPalette::editBarBorder()).name(QColor::HexArgb)));
    });
    auto* layout = new QHBoxLayout(m_bar);
    layout->setContentsMargins(8, 3, 8, 3);
    layout->setSpacing(6);
    auto add = [&](const QString& title, auto slot) {
        auto* button = new QPushButton(mnemonicSafe(title), m_bar);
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
    m_deleteButton = add(Strings::commonDelete(), [this] { deleteImage(); });
    ThemeCenter::shared().registerView(m_deleteButton, QStringLiteral("danger"), [](QWidget* button) {
        // A deep red on light buttons, a light one on dark buttons: either
        // reads as plainly as the bar's other titles.
        const DSColor red(QColor(0xd7, 0x00, 0x15), QColor(0xff, 0x8a, 0x8c));
        button->setStyleSheet(QStringLiteral("color: %1;").arg(resolvedCGColor(button, red).name()));
    });
    add(Strings::commonCancel(), [this] { cancel(); });
    add(Strings::commonDone(), [this] { done(); })->setDefault(true);
    QPointer<InlineImageEditor> self(this);
    m_moveHandle = new DragHandleView(this);
    m_moveHandle->setSymbol(DragHandleView::Symbol::move);
    m_moveHandle->onDrag = [self](QSizeF movement) {
        if (self)
            self->moveBy(movement);
    };
    m_resizeHandle = new DragHandleView(this);
    m_resizeHandle->setSymbol(DragHandleView::Symbol::resize);
    m_resizeHandle->onDrag = [self](QSizeF movement) {
        if (self)
            self->resizeBy(movement);
    };
    // Comes last because it places the bar and both handles, which must exist by now.
    relayout();
}

// Without a mapping function, page space and the parent's coordinates are taken as the same.
QTransform InlineImageEditor::toHost() const { return m_pageToHost ? m_pageToHost() : QTransform(); }

QRectF InlineImageEditor::frame() const { return toHost().mapRect(m_pageFrame); }

// Shifts from the parent's coordinates to this widget's own: a left edge at 120 with the widget at
// 100 becomes 20. The result holds until the widget moves again.
QRectF InlineImageEditor::local(const QRectF& hostRect) const { return hostRect.translated(-QPointF(pos())); }

void InlineImageEditor::setFrame(const QRectF& hostFrame)
{
    bool invertible = false;
    const QTransform back = toHost().inverted(&invertible);
    if (!invertible || m_finished)
        return; // the view is gone: the frame stays as it was
    // Clamping happens in page space, so the limits do not depend on zoom or rotation.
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
    // With no parent, a size is made up that leaves room for the bar below the frame.
    const QSizeF hostSize = host ? QSizeF(host->size())
                                 : QSizeF(now.right() + barSize.width(), now.bottom() + barGap + barSize.height() + edgeGap);
    const QRectF bar = barFrame(now, barSize, hostSize);
    // The move handle on the middle of the top edge, the resize handle on the bottom-right corner.
    QRectF move(0, 0, handleSide, handleSide);
    move.moveCenter(QPointF(now.center().x(), now.top()));
    QRectF resize(0, 0, handleSide, handleSide);
    resize.moveCenter(now.bottomRight());
    // The widget must cover everything it paints and every child, since whatever lies outside its
    // geometry is clipped. Its own rectangle therefore changes as the frame is dragged.
    const QRectF area = old.united(now).united(move).united(resize).united(bar);
    // Must come before the local() calls below: they subtract pos(), which this line changes.
    setGeometry(area.toAlignedRect());
    m_bar->setGeometry(local(bar).toAlignedRect());
    m_moveHandle->setGeometry(local(move).toAlignedRect());
    m_resizeHandle->setGeometry(local(resize).toAlignedRect());
    update();
}

void InlineImageEditor::setPreview(const QImage& current, const QColor& pageColor)
{
    m_preview = current;
    // An invalid page colour falls back to white.
    m_pageColor = pageColor.isValid() ? pageColor : QColor(Qt::white);
    update();
}

QRectF InlineImageEditor::resized(const QRectF& frame, EditFrameHandle handle, const QPointF& delta, double minimum)
{
    return draggedByHandle(frame, handle, delta, QSizeF(minimum, minimum));
}

QRectF InlineImageEditor::barFrame(const QRectF& frame, const QSizeF& barSize, const QSizeF& host)
{
    // Clamps the left edge first to 4, then to the right limit: a 300 wide bar over a frame
    // centred at 150 would start at 0 and moves to 4. In a parent narrower than the bar the right
    // limit is 4 too, so the bar's left end stays visible.
    const double x = std::min(std::max(edgeGap, frame.center().x() - barSize.width() / 2),
                              std::max(edgeGap, host.width() - barSize.width() - edgeGap));
    // With a 34 high bar and a frame from y 40 to 140, the place above is 40 - 20 - 34 = -14, so
    // the bar goes to 160 if the parent is high enough.
    double y = frame.top() - barGap - barSize.height();
    if (y < edgeGap) // no room above: below, yet never past the bottom edge
        y = std::max(edgeGap, std::min(frame.bottom() + barGap, host.height() - barSize.height() - edgeGap));
    return QRectF(QPointF(x, y), barSize);
}

QRectF InlineImageEditor::clampedToPage(const QRectF& frame, const QRectF& m) { return keptInside(frame, m); }

void InlineImageEditor::moveBy(const QSizeF& movement)
{
    // The handles measure y upward; the parent's y grows downward.
    setFrame(frame().translated(movement.width(), -movement.height()));
}

void InlineImageEditor::resizeBy(const QSizeF& movement)
{
    const QTransform t = toHost();
    // The zoom along the page's x axis. At a quarter turn one of the two terms is zero, so the sum
    // works for each: at zoom 2 it is 2, and the 12 point minimum becomes 24 in the parent's
    // coordinates. The floor of 0.01 keeps that minimum above zero.
    const double scale = std::max(std::abs(t.m11()) + std::abs(t.m12()), 0.01);
    setFrame(resized(frame(), EditFrameHandle::se, QPointF(movement.width(), -movement.height()), minimumSide * scale));
}

InlineImageEditor::Outcome InlineImageEditor::encodeReplacement(const QImage& source)
{
    QImage image = source;
    // Shrinks but never enlarges: 8192 by 2048 becomes 4096 by 1024. The pixel sizes are read
    // after this, so they match the JPEG and the mask.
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
    // Rows are packed without padding, so pixel (5, 2) of a 100 wide image is byte 205.
    QByteArray mask(qsizetype(argb.width()) * argb.height(), '\xFF');
    bool transparent = false;
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        // This out is a row of rgb and hides the Outcome of the same name until the row is done.
        QRgb* out = reinterpret_cast<QRgb*>(rgb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const int alpha = qAlpha(row[x]);
            mask[qsizetype(y) * argb.width() + x] = char(alpha);
            transparent = transparent || alpha < 255;
            // A half-transparent red 0x80FF0000 puts 0x80 in the mask and 0xFFFF0000 here.
            out[x] = alpha == 0 ? qRgb(255, 255, 255) : (row[x] | 0xFF000000u);
        }
    }
    if (transparent)
        out.alphaMask = mask;
    // JPEG has no alpha channel, hence the separate mask. replaceWith takes empty jpegData as the
    // sign that encoding failed.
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
    // The frame is not set yet, because the user may still drag; done fills it in. A second pick
    // overwrites the first.
    m_replacement = std::move(encoded);
    // This copy is for painting alone, so 1024 pixels are enough; the encoded one may have up to
    // 4096.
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
    // A removal reports the current frame, even if it was dragged, and ignores a replacement
    // picked earlier.
    out.frame = m_pageFrame;
    // onCommit is copied first because onEnd, called inside finish, may destroy the editor. After
    // finish no member may be touched.
    auto deliver = onCommit;
    finish();
    if (deliver)
        deliver(out);
}

void InlineImageEditor::done()
{
    if (m_finished)
        return;
    // A replacement is delivered even when the frame never moved. Without one, a changed frame
    // gives a transform, and an unchanged frame delivers nothing, though onEnd still runs.
    std::optional<Outcome> out = m_replacement;
    if (out)
        out->frame = m_pageFrame;
    else if (m_pageFrame != m_target)
        out = Outcome{Outcome::Kind::transform, m_pageFrame};
    // Copied before finish for the same reason as in deleteImage; out is a local copy too.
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

// Its callers check m_finished first, so onEnd runs at most once. The flag is set before hide and
// onEnd, so a call to done or cancel from inside them returns at once.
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
    // A picked picture replaces the preview on screen straight away, although nothing is delivered
    // until done.
    const QImage& shown = m_replacementShown.isNull() ? m_preview : m_replacementShown;
    if (!shown.isNull())
        p.drawImage(f, shown);
    p.setPen(QPen(frameColor, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(f, 3, 3);
}

void InlineImageEditor::mousePressEvent(QMouseEvent* event)
{
    // A press on the editor beside its handles and bar neither commits nor
    // cancels, and does not reach the page below.
    event->accept();
}

void InlineImageEditor::keyPressEvent(QKeyEvent* event)
{
    // Returning without calling the base class leaves the event accepted, so these keys go no
    // further. Other keys go to QWidget, which passes them on to the parent.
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
