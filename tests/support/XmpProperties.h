#pragma once

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QXmlStreamReader>

#include <string>

namespace davu::test {

// The top-level properties of an XMP packet, "dc:title" → its values (the
// items of an rdf:Alt, Seq or Bag, or its text), whether written as
// elements or as attributes of their rdf:Description.
inline QMap<QString, QStringList> xmpProperties(const QByteArray& packet)
{
    static const QMap<QString, QString> prefixes{{QStringLiteral("http://purl.org/dc/elements/1.1/"), QStringLiteral("dc")},
                                                 {QStringLiteral("http://ns.adobe.com/pdf/1.3/"), QStringLiteral("pdf")},
                                                 {QStringLiteral("http://ns.adobe.com/xap/1.0/"), QStringLiteral("xmp")},
                                                 {QStringLiteral("http://ns.adobe.com/xap/1.0/mm/"), QStringLiteral("xmpMM")},
                                                 {QStringLiteral("http://www.aiim.org/pdfa/ns/id/"), QStringLiteral("pdfaid")}};
    const QString rdf = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
    const auto key = [&](QStringView ns, QStringView name) {
        return prefixes.value(ns.toString(), ns.toString()) + QLatin1Char(':') + name.toString();
    };
    QMap<QString, QStringList> out;
    QXmlStreamReader r(packet);
    QStringList open; // "rdf:RDF", "rdf:Description" or other, outermost first
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::EndElement) {
            open.removeLast();
            continue;
        }
        if (r.tokenType() != QXmlStreamReader::StartElement)
            continue;
        const QString here = r.namespaceUri() == rdf ? QStringLiteral("rdf:") + r.name().toString() : QString();
        if (open.size() >= 2 && open.last() == QLatin1String("rdf:Description") && open[open.size() - 2] == QLatin1String("rdf:RDF")) {
            // A property: its items, or its text.
            const QString name = key(r.namespaceUri(), r.name());
            QStringList items;
            QString text;
            for (int depth = 1; depth > 0 && !r.atEnd();) {
                const auto token = r.readNext();
                if (token == QXmlStreamReader::StartElement && r.namespaceUri() == rdf && r.name() == QLatin1String("li"))
                    items << r.readElementText(QXmlStreamReader::IncludeChildElements); // reads to its end
                else if (token == QXmlStreamReader::StartElement)
                    ++depth;
                else if (token == QXmlStreamReader::EndElement)
                    --depth;
                else if (token == QXmlStreamReader::Characters)
                    text += r.text();
            }
            out[name] = items.isEmpty() ? QStringList{text.trimmed()} : items;
            continue;
        }
        if (here == QLatin1String("rdf:Description")) {
            for (const QXmlStreamAttribute& a : r.attributes()) {
                if (a.namespaceUri() != rdf)
                    out[key(a.namespaceUri(), a.name())] = QStringList{a.value().toString()};
            }
        }
        open << (here.isEmpty() ? QStringLiteral("other") : here);
    }
    return out;
}

// "dc:creator=Ann; dc:title=New" for properties as xmpProperties reads
// them, for comparisons that print what they compare.
inline std::string propertiesText(const QMap<QString, QStringList>& properties)
{
    QStringList out;
    for (auto it = properties.begin(); it != properties.end(); ++it)
        out << it.key() + QLatin1Char('=') + it.value().join(QLatin1Char('|'));
    return out.join(QStringLiteral("; ")).toStdString();
}

} // namespace davu::test
