/*
 * Builds a fixed list of annotations that the sidecar and stored-form tests encode, save, load and
 * compare. A lambda makes the shared base part, each block then sets the members of its own kind,
 * and the finished object is copied into the returned vector. Tests pick kinds by position, so the
 * order is part of the contract: 0 is ink, 1 shape, 2 free text, 11 redact, 15 measure. The last
 * hex digit of each id equals that position. Append new kinds at the end, or those indexes shift.
 */
#pragma once

#include "model/AnyAnnotation.h"

#include <QTimeZone>

namespace davu::test {

// One filled-in annotation of every kind, with every optional member present.
inline std::vector<AnyAnnotation> sampleAnnotations(qint64 page = 0)
{
    // Captures the page by value and fills the members shared by all kinds. The id text must be a
    // valid UUID in braces and differ per call, since only the id tells two base parts apart.
    auto base = [page](const char* id) {
        AnnotationBase b;
        b.id = QUuid(id);
        b.pageIndex = page;
        b.bounds = QRectF(72, 540.5, 120, 40);
        b.color = "#FF3B30";
        b.opacity = 0.75;
        b.rotation = 15;
        b.isLocked = false;
        // Both times are whole seconds in UTC. The stored form drops fractions, so a time with
        // milliseconds would not compare equal after a round trip.
        b.createdAt = QDateTime(QDate(2025, 3, 1), QTime(9, 30, 0), Qt::UTC);
        b.modifiedAt = QDateTime(QDate(2025, 3, 2), QTime(10, 0, 5), Qt::UTC);
        b.author = "Ann";
        b.subject = "Review";
        return b;
    };
    std::vector<AnyAnnotation> out;
    InkAnnotation ink;
    // The cast makes the assignment replace only the base part; the ink's own members keep their
    // defaults until they are set below.
    static_cast<AnnotationBase&>(ink) = base("{6F1C2A9E-4B3D-4E8A-9C71-2D5B8E0F3A60}");
    ink.strokes = {{{72, 540}, {80, 546.5}, {95, 548}}};
    ink.lineWidth = 2;
    // One width for each point: the single stroke has three points, so its inner list has three
    // numbers.
    ink.pointWidths = std::vector<std::vector<double>>{{3.1, 2.4, 1.9}};
    out.emplace_back(ink);
    ShapeAnnotation shape;
    static_cast<AnnotationBase&>(shape) = base("{6F1C2A9E-4B3D-4E8A-9C71-2D5B8E0F3A61}");
    shape.shapeType = ShapeType::arrow;
    shape.lineWidth = 2;
    shape.fillColor = "#00FF00";
    shape.startPoint = {100, 400};
    shape.endPoint = {220, 460};
    shape.borderStyle = BorderStyle::dashed;
    shape.hatchPattern = HatchPattern::dots;
    shape.arrowEndStyle = ArrowEndStyle::doubleEnd;
    out.emplace_back(shape);
    FreeTextAnnotation ft;
    static_cast<AnnotationBase&>(ft) = base("{6F1C2A9E-4B3D-4E8A-9C71-2D5B8E0F3A62}");
    // The line break and the slash are deliberate: the slash test looks for this text with the
    // slash written as an escaped pair.
    ft.text = "Meeting notes\nline two / path";
    ft.fontSize = 13.5;
    ft.fontName = "Helvetica";
    ft.fontWeight = FontWeight::bold;
    ft.isItalic = true;
    ft.textAlignment = 2;
    ft.verticalAlignment = TextVerticalAlignment::bottom;
    ft.backgroundColor = "#FFFFFF";
    // Differs from the value read when the key is absent, which is true. The same goes for the
    // weight, italics, border style and border width here, so a test that strips the keys can tell
    // a default from a leftover.
    ft.autoSize = false;
    ft.borderColor = "#000000";
    ft.borderStyle = BorderStyle::dotted;
    ft.borderWidth = 2.5;
    out.emplace_back(ft);
    StickyNoteAnnotation note;
    static_cast<AnnotationBase&>(note) = base("{6F1C2A9E-4B3D-4E8A-9C71-2D5B8E0F3A63}");
    note.text = "Check";
    note.iconType = NoteIconType::help;
    note.popupRect = QRectF(100, 100, 180, 120);
    note.popupOpen = false;
    out.emplace_back(note);
    ImageAnnotation image;
    static_cast<AnnotationBase&>(image) = base("{6F1C2A9E-4B3D-4E8A-9C71-2D5B8E0F3A64}");
    image.imageFileName = "6F1C2A9E-4B3D-4E8A-9C71-2D5B8E0F3A64.png";
    image.originalSize = QSizeF(320, 240);
    out.emplace_back(image);
    StampAnnotation stamp;
    static_cast<AnnotationBase&>(stamp) = base("{6F1C2A9E-4B3D-4E8A-9C71-2D5B8E0F3A65}");
    stamp.imageAssetName = "ic_stamp_check1";
    out.emplace_back(stamp);
    SignatureAnnotation sig;
    static_cast<AnnotationBase&>(sig) = base("{6F1C2A9E-4B3D-4E8A-9C71-2D5B8E0F3A66}");
    sig.strokes = {{{1, 2}, {3, 4}}};
    sig.lineWidth = 2;
    sig.pointWidths = std::vector<std::vector<double>>{{1, 1.5}};
    sig.kind = SignatureKind::text;
    sig.text = "Ann";
    sig.fontId = "caveat";
    sig.imageFileName = "sig.png";
    out.emplace_back(sig);
    StickerAnnotation sticker;
    static_cast<AnnotationBase&>(sticker) = base("{6F1C2A9E-4B3D-4E8A-9C71-2D5B8E0F3A67}");
    sticker.imageAssetName = "sticker_star";
    out.emplace_back(sticker);
    TextMarkupAnnotation markup;
    static_cast<AnnotationBase&>(markup) = base("{6F1C2A9E-4B3D-4E8A-9C71-2D5B8E0F3A68}");
    markup.markupType = TextMarkupType::squiggly;
    markup.quads = {QRectF(10, 10, 50, 12), QRectF(10, 24, 40, 12)};
    out.emplace_back(markup);
    PolyShapeAnnotation poly;
    static_cast<AnnotationBase&>(poly) = base("{6F1C2A9E-4B3D-4E8A-9C71-2D5B8E0F3A69}");
    poly.vertices = {{100, 100}, {200, 100}, {150, 180}};
    poly.isClosed = true;
    poly.lineWidth = 2;
    poly.fillColor = "#0000FF";
    poly.borderStyle = BorderStyle::dashDot;
    out.emplace_back(poly);
    LinkAnnotation link;
    static_cast<AnnotationBase&>(link) = base("{6F1C2A9E-4B3D-4E8A-9C71-2D5B8E0F3A6A}");
    // A page link that also carries a URL, so both optional targets are present in one record.
    link.linkType = LinkType::page;
    link.urlString = "example.com/a";
    link.targetPageIndex = 4;
    out.emplace_back(link);
    // Sets nothing beyond the base part, which makes it the plain record for tests of the shared
    // keys.
    RedactAnnotation redact;
    static_cast<AnnotationBase&>(redact) = base("{6F1C2A9E-4B3D-4E8A-9C71-2D5B8E0F3A6B}");
    out.emplace_back(redact);
    AudioAnnotation audio;
    static_cast<AnnotationBase&>(audio) = base("{6F1C2A9E-4B3D-4E8A-9C71-2D5B8E0F3A6C}");
    audio.audioFileName = "rec.m4a";
    audio.duration = 12.5;
    out.emplace_back(audio);
    FileAttachAnnotation file;
    static_cast<AnnotationBase&>(file) = base("{6F1C2A9E-4B3D-4E8A-9C71-2D5B8E0F3A6D}");
    file.fileName = "X.pdf";
    file.displayName = "Report.pdf";
    file.fileSize = 123456;
    out.emplace_back(file);
    ChartAnnotation chart;
    static_cast<AnnotationBase&>(chart) = base("{6F1C2A9E-4B3D-4E8A-9C71-2D5B8E0F3A6E}");
    chart.spec = ChartSpec::defaultSpec();
    chart.spec.style.fontName = "Helvetica";
    chart.imageFileName = "chart.png";
    chart.originalSize = QSizeF(400, 300);
    out.emplace_back(chart);
    MeasureAnnotation measure;
    static_cast<AnnotationBase&>(measure) = base("{6F1C2A9E-4B3D-4E8A-9C71-2D5B8E0F3A6F}");
    measure.kind = MeasureKind::perimeter;
    measure.vertices = {{0, 0}, {10, 0}, {10, 10}};
    // Set against the area default, which is closed; the scale, line width and label size below
    // also differ from their defaults.
    measure.isClosed = false;
    measure.scale = MeasureScale{1, MeasureUnit::inch, 10, MeasureUnit::ft, 3};
    measure.lineWidth = 2;
    measure.fillColor = "#123456";
    measure.borderStyle = BorderStyle::dashDotDot;
    measure.labelFontSize = 10;
    out.emplace_back(measure);
    return out;
}

} // namespace davu::test
