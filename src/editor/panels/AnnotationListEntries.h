#pragma once
// What the annotation list shows: one entry per annotation, grouped by kind,
// each with an icon, a short label and its page.
#include "model/AnyAnnotation.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace davu {

namespace AnnotationList {

// The groups in display order.
enum class Group { ink, shape, text, note, markup, imageStamp, media, link, redact, measure, chart };
inline constexpr int groupCount = 11;
std::optional<Group> groupFromRaw(int raw);
QString groupTitle(Group group);
QString groupIconID(Group group);

struct Entry {
    QUuid id;
    Group group = Group::ink;
    QString iconID;
    QString label;
    qint64 pageIndex = 0;
    bool operator==(const Entry&) const = default;
};

std::optional<Group> groupOf(const AnyAnnotation& annotation);
QString iconIDOf(const AnyAnnotation& annotation);
QString labelOf(const AnyAnnotation& annotation);
// The first line-joined words of a text in typographic quotes, cut at 24
// characters; none when nothing but white space is left.
std::optional<QString> textSnippet(const QString& text);
// The entries of annotations (in drawing order), by group, then page, then drawing order.
std::vector<Entry> makeEntries(const std::vector<AnyAnnotation>& annotations);

} // namespace AnnotationList

} // namespace davu
