#pragma once
// What a PDF carries besides its page content, page by page, read the way
// another program reads it (qpdf --json for labels, outline, form fields and
// attachments) and through the platform (links, annotations, catalog). Tool
// tests compare an output's summary with the input's, pages mapped.

#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfLink.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

#include <QJsonArray>
#include <QProcess>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <ostream>

namespace davu::test {

struct CarriedPage {
    QString text;
    QString label;           // "/r 2", "/D A- 1": style, prefix, number
    QStringList outline;     // titles of the outline entries that go to this page
    QStringList fields;      // "name=u:Ada": form fields with a widget here
    QStringList links;       // "page 4" (in this file) or the address
    QStringList annotations; // other annotations' subtypes, "+file" when they hold one
    bool operator==(const CarriedPage&) const = default;
};

struct CarriedSummary {
    QList<CarriedPage> pages;
    QStringList attachments; // the document's own
    QString title;           // Info /Title
    QString language;        // /Lang
    QByteArray xmp;          // the XMP packet as its stream holds it; empty when none
    bool viewerPreferences = false;
    bool operator==(const CarriedSummary&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const CarriedPage& p)
{
    return out << "{" << p.text.toStdString() << " label=" << p.label.toStdString()
               << " outline=" << p.outline.join(',').toStdString() << " fields=" << p.fields.join(',').toStdString()
               << " links=" << p.links.join(',').toStdString() << " annots=" << p.annotations.join(',').toStdString()
               << "}";
}

inline std::ostream& operator<<(std::ostream& out, const CarriedSummary& s)
{
    out << "pages:";
    for (const CarriedPage& p : s.pages)
        out << "\n  " << p;
    return out << "\nattachments=" << s.attachments.join(',').toStdString() << " title=" << s.title.toStdString()
               << " lang=" << s.language.toStdString() << " xmp=" << s.xmp.toStdString()
               << " prefs=" << s.viewerPreferences;
}

namespace carried_detail {

inline void collectOutline(const QJsonArray& items, QMap<int, QStringList>& byPage)
{
    for (const QJsonValue& value : items) {
        const QJsonObject item = value.toObject();
        if (item.contains(QStringLiteral("destpageposfrom1")))
            byPage[item.value(QStringLiteral("destpageposfrom1")).toInt()].append(item.value(QStringLiteral("title")).toString());
        collectOutline(item.value(QStringLiteral("kids")).toArray(), byPage);
    }
}

} // namespace carried_detail

// What `qpdf --json=2` says of the PDF at `path` under `keys` ("outlines",
// "acroform", …); empty when qpdf cannot read it. Standard output alone:
// qpdf's warnings go to standard error.
inline QJsonObject qpdfJsonObject(const QString& path, const QStringList& keys, const QString& password = {})
{
    QStringList args{QStringLiteral("--json=2")};
    for (const QString& key : keys)
        args << QStringLiteral("--json-key=") + key;
    if (!password.isEmpty())
        args << QStringLiteral("--password=") + password;
    args << path;
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), args);
    qpdf.waitForFinished(-1);
    return QJsonDocument::fromJson(qpdf.readAllStandardOutput()).object();
}

// The summary of the PDF at `path`; empty pages when qpdf cannot read it.
// The caller checks that qpdf is there (hasTool).
inline CarriedSummary carriedSummary(const QString& path, const QString& password = {})
{
    CarriedSummary summary;
    const QJsonObject json = qpdfJsonObject(path, {QStringLiteral("pages"), QStringLiteral("outlines"), QStringLiteral("acroform"),
                                             QStringLiteral("attachments")},
                                      password);
    auto opened = PdfDocument::openFile(path);
    if (json.isEmpty() || !opened.ok())
        return summary;
    PdfDocument document = opened.value();
    if (document.isLocked())
        document.unlock(password);

    QMap<int, QStringList> outline;
    carried_detail::collectOutline(json.value(QStringLiteral("outlines")).toArray(), outline);
    QMap<int, QStringList> fields;
    for (const QJsonValue& value : json.value(QStringLiteral("acroform")).toObject().value(QStringLiteral("fields")).toArray()) {
        const QJsonObject field = value.toObject();
        const QJsonValue v = field.value(QStringLiteral("value"));
        fields[field.value(QStringLiteral("pageposfrom1")).toInt()].append(
            field.value(QStringLiteral("fullname")).toString() + QLatin1Char('=') + v.toVariant().toString());
    }
    const QJsonArray pages = json.value(QStringLiteral("pages")).toArray();
    for (int i = 0; i < pages.size(); ++i) {
        const QJsonObject label = pages[i].toObject().value(QStringLiteral("label")).toObject();
        CarriedPage page;
        if (!label.isEmpty()) {
            QString prefix = label.value(QStringLiteral("/P")).toString();
            prefix.remove(QRegularExpression(QStringLiteral("^[ub]:")));
            page.label = (label.value(QStringLiteral("/S")).toString() + QLatin1Char(' ') + prefix + QLatin1Char(' ')
                          + QString::number(label.value(QStringLiteral("/St")).toInt(1)))
                             .simplified();
        }
        page.outline = outline.value(i + 1);
        page.fields = fields.value(i + 1);
        const PdfPage p = document.page(i);
        page.text = p.string().trimmed();
        for (const PdfLink& link : p.links())
            page.links.append(link.isInternal() ? QStringLiteral("page %1").arg(link.targetPage + 1) : link.uri);
        for (const PdfAnnotation& annotation : p.annotations()) {
            const QString type = annotation.type();
            if (type == QLatin1String("Link") || type == QLatin1String("Widget"))
                continue;
            const bool file = PdfObject::annotationDictionary(annotation).get(u"FS").get(u"EF").contains(u"F");
            page.annotations.append(file ? type + QStringLiteral("+file") : type);
        }
        page.outline.sort();
        page.fields.sort();
        page.links.sort();
        page.annotations.sort();
        summary.pages.append(page);
    }
    summary.attachments = json.value(QStringLiteral("attachments")).toObject().keys();
    const PdfObject catalog = PdfObject::catalog(document);
    summary.title = PdfObject::trailer(document).get(u"Info").get(u"Title").toText().value_or(QString());
    summary.language = catalog.get(u"Lang").toText().value_or(QString());
    if (const PdfObject xmp = catalog.get(u"Metadata"); xmp.isStream())
        summary.xmp = xmp.streamData().value().data;
    summary.viewerPreferences = catalog.get(u"ViewerPreferences").isDictionary();
    return summary;
}

// What `input` becomes when a tool keeps its pages at `order`: links to a
// page that stays behind have no target, so they show no more.
inline CarriedSummary carriedAfter(const CarriedSummary& input, const QList<int>& order)
{
    CarriedSummary out = input;
    out.pages.clear();
    for (int index : order) {
        CarriedPage page = input.pages.value(index);
        QStringList links;
        for (const QString& link : page.links) {
            if (!link.startsWith(QStringLiteral("page ")))
                links.append(link);
            else if (const int at = order.indexOf(link.mid(5).toInt() - 1); at >= 0)
                links.append(QStringLiteral("page %1").arg(at + 1));
        }
        links.sort();
        page.links = links;
        out.pages.append(page);
    }
    return out;
}

// Every outline entry of the PDF at `path` as qpdf reads it, depth first:
// "title->n" for one that leads to page n, "title->none" for one that
// leads nowhere.
inline QStringList outlineTargets(const QString& path)
{
    QStringList out;
    const std::function<void(const QJsonArray&)> walk = [&](const QJsonArray& items) {
        for (const QJsonValue& value : items) {
            const QJsonObject item = value.toObject();
            const QJsonValue page = item.value(QStringLiteral("destpageposfrom1"));
            out << item.value(QStringLiteral("title")).toString() + QStringLiteral("->")
                       + (page.isDouble() ? QString::number(page.toInt()) : QStringLiteral("none"));
            walk(item.value(QStringLiteral("kids")).toArray());
        }
    };
    walk(qpdfJsonObject(path, {QStringLiteral("outlines")}).value(QStringLiteral("outlines")).toArray());
    return out;
}

// The page (1-based) a destination of `document` leads to, names looked up
// in the catalog's /Dests and in every node of its /Names /Dests tree; 0
// when it leads nowhere.
inline int destinationPage(const PdfDocument& document, PdfObject dest)
{
    const PdfObject catalog = PdfObject::catalog(document);
    if (dest.isName() || dest.isString()) {
        const QByteArray key = dest.isName() ? dest.toName()->toUtf8() : *dest.toBytes();
        PdfObject found = catalog.get(u"Dests").get(QString::fromUtf8(key));
        std::function<void(const PdfObject&)> search = [&](const PdfObject& node) {
            const PdfObject names = node.get(u"Names");
            for (int i = 0; i + 1 < names.size(); i += 2) {
                if (names.at(i).toBytes() == key)
                    found = names.at(i + 1);
            }
            for (int i = 0; i < node.get(u"Kids").size(); ++i)
                search(node.get(u"Kids").at(i));
        };
        if (found.isNull())
            search(catalog.get(u"Names").get(u"Dests"));
        dest = found;
    }
    if (dest.isDictionary())
        dest = dest.get(u"D");
    for (int i = 0; dest.isArray() && i < document.pageCount(); ++i) {
        if (dest.at(0).sameObject(PdfObject::pageDictionary(document.page(i))))
            return i + 1;
    }
    return 0;
}

// The pages (1-based, as "page N", sorted) the links on page `index` lead
// to; a link that lost its target is no link any more, one whose target
// cannot be found shows as page 0.
inline QStringList linkTargets(const PdfDocument& document, int index)
{
    QStringList found;
    for (const PdfAnnotation& annotation : document.page(index).annotations()) {
        const PdfObject link = PdfObject::annotationDictionary(annotation);
        const PdfObject action = link.get(u"A");
        const PdfObject dest = link.contains(u"Dest") ? link.get(u"Dest")
                               : action.get(u"S").toName() == QLatin1String("GoTo") ? action.get(u"D")
                                                                                   : PdfObject();
        if (annotation.type() == QLatin1String("Link") && !dest.isNull())
            found << QStringLiteral("page %1").arg(destinationPage(document, dest));
    }
    found.sort();
    return found;
}

// Where the document opens (1-based page); 0 when its open action leads
// nowhere, -1 when it has none.
inline int openActionPage(const PdfDocument& document)
{
    const PdfObject action = PdfObject::catalog(document).get(u"OpenAction");
    if (action.isNull())
        return -1;
    return destinationPage(document, action.isArray() ? action : action.get(u"D"));
}

} // namespace davu::test
