#include "PdfXmpInfo.h"

#include <QDateTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace davu::detail {

namespace {

const QString rdfNs = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
const QString metaNs = QStringLiteral("adobe:ns:meta/");
const QString dcNs = QStringLiteral("http://purl.org/dc/elements/1.1/");
const QString pdfNs = QStringLiteral("http://ns.adobe.com/pdf/1.3/");
const QString xmpNs = QStringLiteral("http://ns.adobe.com/xap/1.0/");

// How a property holds its value: plain text, or items of an rdf:Alt
// (language alternatives), rdf:Seq or rdf:Bag.
enum class XmpShape { Text, Alt, Seq, Bag };

// A property that says what an Info entry says.
struct InfoMirror {
    const QString* ns;
    const char* prefix;
    const char* name;
    XmpShape shape;
    const char* infoKey; // as PdfDocument::attributes names it
};

const InfoMirror infoMirrors[] = {
    {&dcNs, "dc", "title", XmpShape::Alt, "Title"},
    {&dcNs, "dc", "creator", XmpShape::Seq, "Author"},
    {&dcNs, "dc", "description", XmpShape::Alt, "Subject"},
    {&dcNs, "dc", "subject", XmpShape::Bag, "Keywords"}, // one item a keyword
    {&pdfNs, "pdf", "Keywords", XmpShape::Text, "Keywords"},
    {&pdfNs, "pdf", "Producer", XmpShape::Text, "Producer"},
    {&xmpNs, "xmp", "CreatorTool", XmpShape::Text, "Creator"},
    {&xmpNs, "xmp", "CreateDate", XmpShape::Text, "CreationDate"},
    {&xmpNs, "xmp", "ModifyDate", XmpShape::Text, "ModDate"},
};

bool isMirrored(QStringView ns, QStringView name)
{
    for (const InfoMirror& m : infoMirrors) {
        if (ns == *m.ns && name == QLatin1String(m.name))
            return true;
    }
    return false;
}

QString xmpText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toUTC().toString(Qt::ISODate);
    return value.toString();
}

// The values each mirrored property takes from `attributes`, in the order
// of `infoMirrors`; an empty list leaves the property out.
std::vector<QStringList> mirroredValues(const QVariantMap& attributes)
{
    std::vector<QStringList> values;
    for (const InfoMirror& m : infoMirrors) {
        const QVariant value = attributes.value(QString::fromLatin1(m.infoKey));
        QStringList items = m.shape == XmpShape::Bag && value.typeId() == QMetaType::QStringList
                                ? value.toStringList()
                                : QStringList{xmpText(value)};
        items.removeAll(QString());
        values.push_back(items);
    }
    return values;
}

void writeMirrors(QXmlStreamWriter& w, const std::vector<QStringList>& values, const QString& about)
{
    w.writeStartElement(QStringLiteral("rdf:Description"));
    w.writeAttribute(QStringLiteral("xmlns:rdf"), rdfNs);
    w.writeAttribute(QStringLiteral("xmlns:dc"), dcNs);
    w.writeAttribute(QStringLiteral("xmlns:pdf"), pdfNs);
    w.writeAttribute(QStringLiteral("xmlns:xmp"), xmpNs);
    w.writeAttribute(QStringLiteral("rdf:about"), about);
    for (size_t k = 0; k < std::size(infoMirrors); ++k) {
        const InfoMirror& m = infoMirrors[k];
        if (values[k].isEmpty())
            continue;
        const QString name = QLatin1String(m.prefix) + QLatin1Char(':') + QLatin1String(m.name);
        if (m.shape == XmpShape::Text) {
            w.writeTextElement(name, values[k].first());
            continue;
        }
        w.writeStartElement(name);
        w.writeStartElement(m.shape == XmpShape::Alt ? QStringLiteral("rdf:Alt")
                            : m.shape == XmpShape::Seq ? QStringLiteral("rdf:Seq")
                                                    : QStringLiteral("rdf:Bag"));
        for (const QString& value : values[k]) {
            w.writeStartElement(QStringLiteral("rdf:li"));
            if (m.shape == XmpShape::Alt)
                w.writeAttribute(QStringLiteral("xml:lang"), QStringLiteral("x-default"));
            w.writeCharacters(value);
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
}

enum class XmpNode { Other, XmpMeta, Rdf, Description };

} // namespace

std::optional<QByteArray> xmpWithInfo(const QByteArray& packet, const QVariantMap& attributes)
{
    const std::vector<QStringList> values = mirroredValues(attributes);
    const bool anyValue = std::any_of(values.begin(), values.end(), [](const QStringList& v) { return !v.isEmpty(); });
    // Some writers pad the stream with NUL bytes after the packet.
    qsizetype end = packet.size();
    while (end > 0 && packet[end - 1] == '\0')
        --end;
    QXmlStreamReader r(end == packet.size() ? packet : packet.left(end));
    QByteArray out;
    QXmlStreamWriter w(&out);
    std::vector<XmpNode> open;
    int skipping = 0; // depth inside a mirrored property being left out
    bool justRemoved = false; // the line a property left out stood on goes too
    bool removed = false;
    bool written = false;
    bool sawRdf = false;
    QString about;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType token = r.readNext();
        if (skipping > 0) {
            skipping += token == QXmlStreamReader::StartElement ? 1 : token == QXmlStreamReader::EndElement ? -1 : 0;
            justRemoved = skipping == 0;
            continue;
        }
        if (std::exchange(justRemoved, false) && token == QXmlStreamReader::Characters && r.isWhitespace())
            continue;
        switch (token) {
        case QXmlStreamReader::StartDocument:
            if (!r.documentVersion().isEmpty())
                w.writeStartDocument(r.documentVersion().toString());
            break;
        case QXmlStreamReader::StartElement: {
            const XmpNode parent = open.empty() ? XmpNode::Other : open.back();
            if (parent == XmpNode::Description && isMirrored(r.namespaceUri(), r.name())) {
                skipping = 1;
                removed = true;
                break;
            }
            const bool rdf = r.namespaceUri() == rdfNs;
            XmpNode kind = XmpNode::Other;
            if (rdf && r.name() == QLatin1String("RDF"))
                kind = XmpNode::Rdf;
            else if (rdf && parent == XmpNode::Rdf && r.name() == QLatin1String("Description"))
                kind = XmpNode::Description;
            else if (r.namespaceUri() == metaNs && r.name() == QLatin1String("xmpmeta"))
                kind = XmpNode::XmpMeta;
            sawRdf = sawRdf || kind == XmpNode::Rdf;
            w.writeStartElement(r.qualifiedName().toString());
            for (const QXmlStreamNamespaceDeclaration& ns : r.namespaceDeclarations()) {
                const QString prefix = ns.prefix().toString();
                w.writeAttribute(prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix,
                                 ns.namespaceUri().toString());
            }
            for (const QXmlStreamAttribute& a : r.attributes()) {
                if (kind == XmpNode::Description && isMirrored(a.namespaceUri(), a.name())) {
                    removed = true;
                    continue;
                }
                if (kind == XmpNode::Description && a.namespaceUri() == rdfNs && a.name() == QLatin1String("about"))
                    about = a.value().toString();
                w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
            }
            open.push_back(kind);
            break;
        }
        case QXmlStreamReader::EndElement: {
            const XmpNode kind = open.empty() ? XmpNode::Other : open.back();
            if (!open.empty())
                open.pop_back();
            // The new values go at the end of the first rdf:RDF, or into
            // one of their own when the packet has none.
            if (!written && (kind == XmpNode::Rdf || (kind == XmpNode::XmpMeta && !sawRdf))) {
                written = true;
                if (anyValue && kind == XmpNode::XmpMeta) {
                    w.writeStartElement(QStringLiteral("rdf:RDF"));
                    w.writeAttribute(QStringLiteral("xmlns:rdf"), rdfNs);
                    writeMirrors(w, values, about);
                    w.writeEndElement();
                } else if (anyValue) {
                    writeMirrors(w, values, about);
                }
            }
            w.writeEndElement();
            break;
        }
        case QXmlStreamReader::Characters:
            if (r.isCDATA())
                w.writeCDATA(r.text().toString());
            else
                w.writeCharacters(r.text().toString());
            break;
        case QXmlStreamReader::Comment:
            w.writeComment(r.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            w.writeProcessingInstruction(r.processingInstructionTarget().toString(),
                                         r.processingInstructionData().toString());
            break;
        case QXmlStreamReader::EntityReference:
            w.writeEntityReference(r.name().toString());
            break;
        case QXmlStreamReader::DTD: // no XMP packet has one
            return std::nullopt;
        default:
            break;
        }
    }
    if (r.hasError() || (anyValue && !written))
        return std::nullopt;
    if (!removed && !anyValue)
        return packet;
    return out;
}

} // namespace davu::detail
