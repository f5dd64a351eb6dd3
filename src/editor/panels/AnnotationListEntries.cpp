/*
 * Turns a document's annotations into the sorted rows of the annotation list. makeEntries() drives
 * the rest: groupOf() sorts each annotation into a group or drops it, iconIDOf() and labelOf()
 * supply what the row shows, and a final sort puts the rows in display order. The tables here are
 * indexed by the raw values of enums, so their order is tied to the declarations of those enums.
 * The panel compares the new entries with its old ones to decide whether to rebuild its rows.
 */
#include "editor/panels/AnnotationListEntries.h"

#include "charts/ChartTexts.h"
#include "editor/sheets/VoiceNoteMath.h"
#include "model/AudioAnnotation.h"
#include "model/ChartAnnotation.h"
#include "model/FileAttachAnnotation.h"
#include "model/FreeTextAnnotation.h"
#include "model/ImageAnnotation.h"
#include "model/InkAnnotation.h"
#include "model/LinkAnnotation.h"
#include "model/MeasureAnnotation.h"
#include "model/MeasureGeometry.h"
#include "model/PolyShapeAnnotation.h"
#include "model/RedactAnnotation.h"
#include "model/ShapeAnnotation.h"
#include "model/SignatureAnnotation.h"
#include "model/StampAnnotation.h"
#include "model/StampRegistry.h"
#include "model/StickerAnnotation.h"
#include "model/StickyNoteAnnotation.h"
#include "model/StyleEnums.h"
#include "model/TextMarkupAnnotation.h"
#include "strings/Strings.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <limits>

namespace davu::AnnotationList {

namespace {
const QString middleDot = QStringLiteral(" \u00B7 ");

struct GroupTraits {
    // Holds the function rather than its text, so the title is fetched at each call and not while
    // statics are being initialised.
    const QString& (*title)();
    const char* iconID;
};
// One row per group, in the order of Group.
const GroupTraits groupTraits[groupCount] = {
    {&Strings::annListGroupInk, "pen"},         {&Strings::annListGroupShape, "rectangle"},
    {&Strings::annListGroupText, "text"},       {&Strings::annListGroupNote, "note"},
    {&Strings::annListGroupMarkup, "highlight"}, {&Strings::annListGroupImage, "image"},
    {&Strings::annListGroupMedia, "voice"},     {&Strings::annListGroupLink, "link"},
    {&Strings::annListGroupRedact, "redact"},   {&Strings::annListGroupMeasure, "measure-distance"},
    {&Strings::annListGroupChart, "chart"},
};

// These three tables are indexed by the raw value of shapeType, markupType and kind. Each needs
// one entry per enum value in the enum's order, so a new value needs its icon here too.
const char* const shapeIcons[] = {"rectangle", "circle", "line", "arrow", "cloud", "callout"};
const char* const markupIcons[] = {"highlight", "underline", "strikethrough", "squiggly"};
const char* const measureIcons[] = {"measure-distance", "measure-perimeter", "measure-area", "measure-angle"};

QString measureName(MeasureKind kind)
{
    switch (kind) {
    case MeasureKind::distance: return Strings::toolMeasureDistance();
    case MeasureKind::perimeter: return Strings::toolMeasurePerimeter();
    case MeasureKind::area: return Strings::toolMeasureArea();
    case MeasureKind::angle: return Strings::toolMeasureAngle();
    }
    return {};
}

// The grapheme clusters of text, counted by the platform's boundary finder.
qsizetype cutAfterCharacters(const QString& text, int characters)
{
    // Returns the index in UTF-16 units just after the given number of characters, so a cut there
    // never splits an emoji or a letter from its combining accent. With 24 asked for, 25 plain
    // letters give 24, while 24 letters give -1, meaning that no cut is needed.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype position = 0;
    while (count < characters) {
        const qsizetype next = finder.toNextBoundary();
        // The finder answers -1 once it has passed the end, so a short or empty text leaves here.
        if (next < 0)
            return -1;
        position = next;
        ++count;
    }
    // -1 also when exactly `characters` characters are all there is.
    return position >= text.size() ? -1 : position;
}
} // namespace

std::optional<Group> groupFromRaw(int raw)
{
    // Accepts 0 to 10; the check must come before the cast, since the result may be used as an
    // index into groupTraits.
    if (raw < 0 || raw >= groupCount)
        return std::nullopt;
    return Group(raw);
}

// Neither lookup checks its index, so the group must be one of the declared values.
QString groupTitle(Group group) { return groupTraits[int(group)].title(); }
QString groupIconID(Group group) { return QString::fromLatin1(groupTraits[int(group)].iconID); }

std::optional<Group> groupOf(const AnyAnnotation& a)
{
    if (a.is<InkAnnotation>() || a.is<SignatureAnnotation>())
        return Group::ink;
    if (a.is<ShapeAnnotation>() || a.is<PolyShapeAnnotation>())
        return Group::shape;
    if (a.is<FreeTextAnnotation>())
        return Group::text;
    if (a.is<StickyNoteAnnotation>())
        return Group::note;
    if (a.is<TextMarkupAnnotation>())
        return Group::markup;
    if (a.is<ImageAnnotation>() || a.is<StampAnnotation>() || a.is<StickerAnnotation>())
        return Group::imageStamp;
    if (a.is<AudioAnnotation>() || a.is<FileAttachAnnotation>())
        return Group::media;
    if (a.is<LinkAnnotation>())
        return Group::link;
    if (a.is<RedactAnnotation>())
        return Group::redact;
    if (a.is<MeasureAnnotation>())
        return Group::measure;
    if (a.is<ChartAnnotation>())
        return Group::chart;
    // A kind that belongs to no group gets no row, as makeEntries() skips it.
    return std::nullopt;
}

// Kinds that share a group but need their own picture are answered first. The rest, such as ink,
// free text, audio and links, fall through to the icon of their group.
QString iconIDOf(const AnyAnnotation& a)
{
    if (const auto* s = a.as<ShapeAnnotation>())
        return QString::fromLatin1(shapeIcons[int(s->shapeType)]);
    if (const auto* p = a.as<PolyShapeAnnotation>())
        return p->isClosed ? QStringLiteral("polygon") : QStringLiteral("polyline");
    if (const auto* m = a.as<TextMarkupAnnotation>())
        return QString::fromLatin1(markupIcons[int(m->markupType)]);
    if (const auto* m = a.as<MeasureAnnotation>())
        return QString::fromLatin1(measureIcons[int(m->kind)]);
    if (a.is<SignatureAnnotation>())
        return QStringLiteral("signature");
    if (a.is<StampAnnotation>())
        return QStringLiteral("stamp");
    if (a.is<StickerAnnotation>())
        return QStringLiteral("sticker");
    if (a.is<FileAttachAnnotation>())
        return QStringLiteral("attach");
    const auto group = groupOf(a);
    return group ? groupIconID(*group) : QString();
}

std::optional<QString> textSnippet(const QString& text)
{
    static const QRegularExpression lineBreaks(QStringLiteral("\r\n|[\n\v\f\r\u0085\u2028\u2029]"));
    // Dropping empty pieces keeps blank lines from leaving runs of spaces: "a", two line breaks
    // and "b" become "a b".
    QStringList pieces = text.split(lineBreaks, Qt::SkipEmptyParts);
    QString joined = pieces.join(QLatin1Char(' '));
    qsizetype start = 0, end = joined.size();
    // Trims tabs and every Unicode space separator, the no-break space included, but at the ends
    // only; spaces inside the text stay as they are.
    while (start < end && (joined[start] == u' ' || joined[start] == u'\t' || joined[start].category() == QChar::Separator_Space))
        ++start;
    while (end > start && (joined[end - 1] == u' ' || joined[end - 1] == u'\t' || joined[end - 1].category() == QChar::Separator_Space))
        --end;
    joined = joined.mid(start, end - start);
    // Returning none rather than a pair of empty quotes lets labelOf() fall back to the name of
    // the kind.
    if (joined.isEmpty())
        return std::nullopt;
    // 25 or more characters: the first 24 and an ellipsis.
    if (cutAfterCharacters(joined, 24) >= 0)
        joined = joined.left(cutAfterCharacters(joined, 24)) + QStringLiteral("…");
    // The quotes are added after the cut, so the longest result is 27 characters: 24 of text, the
    // ellipsis and two quotes.
    return QStringLiteral("\u201C") + joined + QStringLiteral("\u201D");
}

QString labelOf(const AnyAnnotation& a)
{
    if (a.is<InkAnnotation>())
        return Strings::annoInk();
    if (a.is<SignatureAnnotation>())
        return Strings::toolSignature();
    if (const auto* s = a.as<ShapeAnnotation>())
        return displayName(s->shapeType);
    if (const auto* p = a.as<PolyShapeAnnotation>())
        return p->isClosed ? Strings::annoPolyClosed() : Strings::annoPolyOpen();
    // Text the user wrote serves as the label, and the name of the kind stands in when it is
    // blank. Notes and chart titles follow the same pattern.
    if (const auto* t = a.as<FreeTextAnnotation>())
        return textSnippet(t->text).value_or(Strings::annoText());
    if (const auto* n = a.as<StickyNoteAnnotation>())
        return textSnippet(n->text).value_or(Strings::toolNote());
    if (const auto* m = a.as<TextMarkupAnnotation>())
        return displayName(m->markupType);
    if (a.is<ImageAnnotation>())
        return Strings::toolImage();
    if (const auto* s = a.as<StampAnnotation>())
        return Strings::toolStamp() + middleDot + StampRegistry::displayName(s->imageAssetName);
    if (a.is<StickerAnnotation>())
        return Strings::toolSticker();
    if (const auto* v = a.as<AudioAnnotation>()) {
        // A stored duration that is no number or negative reads as 0 seconds,
        // one longer than a day as a day.
        const auto seconds = qint64(std::round(VoiceNoteMath::saneDuration(v->duration)));
        return Strings::format(Strings::annListAudioFmt(), seconds);
    }
    if (const auto* f = a.as<FileAttachAnnotation>())
        return f->displayName.isEmpty() ? Strings::toolAttach() : f->displayName;
    if (const auto* l = a.as<LinkAnnotation>()) {
        // An address is cut to 30 UTF-16 units with no ellipsis. A url link whose address is
        // missing or empty goes on to the page label below.
        if (l->linkType == LinkType::url && l->urlString && !l->urlString->isEmpty())
            return l->urlString->left(30);
        // Target pages are stored from 0 and shown from 1, so index 4 reads as page 5 and a link
        // without a target reads as page 1.
        return Strings::format(Strings::annListToPage(), l->targetPageIndex.value_or(0) + 1);
    }
    if (a.is<RedactAnnotation>())
        return Strings::toolRedact();
    if (const auto* m = a.as<MeasureAnnotation>())
        return measureName(m->kind) + middleDot + MeasureMath::valueText(*m);
    if (const auto* c = a.as<ChartAnnotation>())
        return textSnippet(c->spec.title)
            .value_or(Strings::toolChart() + middleDot + chartKindDisplayName(c->spec.chartType));
    // Reached only by kinds that groupOf() puts in no group, so no row of the list ends up with
    // this empty label.
    return {};
}

std::vector<Entry> makeEntries(const std::vector<AnyAnnotation>& annotations)
{
    // An entry does not record its place in the drawing order, so that place travels beside it
    // until the sort is done.
    struct Ranked {
        Entry entry;
        size_t order;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(annotations.size());
    for (size_t i = 0; i < annotations.size(); ++i) {
        const AnyAnnotation& a = annotations[i];
        const auto group = groupOf(a);
        if (!group)
            continue;
        // The index stored is the one in the full input, skipped annotations included; only its
        // relative order matters.
        ranked.push_back({Entry{a.id(), *group, iconIDOf(a), labelOf(a), a.pageIndex()}, i});
    }
    // std::sort does not keep equal items in order, but the drawing index is unique, so no two
    // keys tie and the result is always the same. Ink on page index 2, ink on page index 0 and a
    // shape on page index 0 come out as ink 0, ink 2, shape 0.
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& x, const Ranked& y) {
        return std::tuple(int(x.entry.group), x.entry.pageIndex, x.order)
            < std::tuple(int(y.entry.group), y.entry.pageIndex, y.order);
    });
    std::vector<Entry> out;
    out.reserve(ranked.size());
    for (Ranked& r : ranked)
        out.push_back(std::move(r.entry));
    return out;
}

} // namespace davu::AnnotationList
