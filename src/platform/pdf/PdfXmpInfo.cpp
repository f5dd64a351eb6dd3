/*
 * Rewrites an XMP packet in one streaming pass so that the properties mirroring Info carry the
 * given attributes. One table, `infoMirrors`, drives both halves: it decides which old properties
 * are dropped, and its rows, paired by index with the prepared values, decide what is written
 * anew. Each token from the reader is either swallowed by `leftOut` or passed on by `copy`, and
 * `endElement` slips the new description in just before a closing tag. The reader, the writer and
 * the flags only move forward, so an `XmpRewrite` serves a single run.
 */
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

// Keywords feeds two rows: a list of "a" and "b" becomes two items in dc:subject and the single
// text "a, b" in pdf:Keywords. `mirroredValues` and `writeMirrors` both walk this order, so a
// row's index is also the index of its values.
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

// Compares the namespace URI and local name, so a property is found whatever prefix the packet
// binds; the table's `prefix` serves only for writing.
bool isMirrored(QStringView ns, QStringView name)
{
    for (const InfoMirror& m : infoMirrors) {
        if (ns == *m.ns && name == QLatin1String(m.name))
            return true;
    }
    return false;
}

// Dates are turned to UTC first: 12:00 at +02:00 is written as 10:00:00Z. A missing attribute
// arrives as an invalid variant and gives an empty text, which `mirroredValues` removes.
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
        // Only a Bag keeps a string list as separate items; the other shapes get one joined text,
        // so they never hold more than one item.
        QStringList items = m.shape == XmpShape::Bag && value.typeId() == QMetaType::QStringList
                                ? value.toStringList()
                                : QStringList{xmpText(value)};
        // Qt counts a null string equal to an empty one, so this removes both kinds, and a missing
        // attribute ends as an empty list.
        items.removeAll(QString());
        values.push_back(items);
    }
    return values;
}

// Names are written with their prefixes already attached, so the namespaces are declared by hand
// as plain attributes. Declaring them all here keeps the new description independent of what the
// packet binds around it.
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
        // Besides leaving the property out, this is what makes `first()` below valid.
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

// Some writers pad the stream with NUL bytes after the packet.
QByteArray withoutPadding(const QByteArray& packet)
{
    // XML allows no NUL character, so padding left in place would turn a readable packet into a
    // parse error.
    qsizetype end = packet.size();
    while (end > 0 && packet[end - 1] == '\0')
        --end;
    return end == packet.size() ? packet : packet.left(end);
}

// One pass over the packet's XML, copying it token by token with the
// mirrored properties left out and the new ones written in.
class XmpRewrite {
public:
    XmpRewrite(const QByteArray& packet, const QVariantMap& attributes)
        : m_values(mirroredValues(attributes)), m_reader(withoutPadding(packet)), m_writer(&m_out)
    {
        m_anyValue = std::any_of(m_values.begin(), m_values.end(), [](const QStringList& v) { return !v.isEmpty(); });
    }

    // `packet` must be the bytes given to the constructor: it is returned when nothing changed,
    // while the parsing uses the trimmed copy.
    std::optional<QByteArray> run(const QByteArray& packet)
    {
        while (!m_reader.atEnd()) {
            const QXmlStreamReader::TokenType token = m_reader.readNext();
            if (leftOut(token))
                continue;
            if (!copy(token))
                return std::nullopt;
        }
        // A parse error stops the loop as well, so it is told apart from a normal end here. Values
        // that found no place, in a packet with neither rdf:RDF nor xmpmeta, also fail the run
        // rather than being lost silently.
        if (m_reader.hasError() || (m_anyValue && !m_written))
            return std::nullopt;
        // The original bytes are returned instead of `m_out`, whose markup may differ in form,
        // such as quoting, though it says the same.
        if (!m_removed && !m_anyValue)
            return packet;
        return m_out;
    }

private:
    // Tokens inside a mirrored property being left out, and the whitespace
    // that follows one (the line it stood on goes too).
    bool leftOut(QXmlStreamReader::TokenType token)
    {
        // The count starts at 1 for the property's own start tag. For a dc:creator with an rdf:Seq
        // of one rdf:li it runs 1, 2, 3, then 2, 1, 0, so the property's own end tag is swallowed
        // too.
        if (m_skipping > 0) {
            m_skipping += token == QXmlStreamReader::StartElement ? 1 : token == QXmlStreamReader::EndElement ? -1 : 0;
            m_justRemoved = m_skipping == 0;
            return true;
        }
        // The exchange clears the flag whatever comes next, so only whitespace directly after the
        // property goes; other text there is copied.
        return std::exchange(m_justRemoved, false) && token == QXmlStreamReader::Characters && m_reader.isWhitespace();
    }

    // False for what no XMP packet holds.
    bool copy(QXmlStreamReader::TokenType token)
    {
        switch (token) {
        case QXmlStreamReader::StartDocument:
            if (!m_reader.documentVersion().isEmpty())
                m_writer.writeStartDocument(m_reader.documentVersion().toString());
            break;
        case QXmlStreamReader::StartElement:
            startElement();
            break;
        case QXmlStreamReader::EndElement:
            endElement();
            break;
        case QXmlStreamReader::DTD:
            return false;
        // An invalid token also lands here and writes nothing; `run` finds the reader's error
        // after the loop.
        default:
            copyContent(token);
            break;
        }
        return true;
    }

    XmpNode kindOf(XmpNode parent) const
    {
        const bool rdf = m_reader.namespaceUri() == rdfNs;
        if (rdf && m_reader.name() == QLatin1String("RDF"))
            return XmpNode::Rdf;
        if (rdf && parent == XmpNode::Rdf && m_reader.name() == QLatin1String("Description"))
            return XmpNode::Description;
        if (m_reader.namespaceUri() == metaNs && m_reader.name() == QLatin1String("xmpmeta"))
            return XmpNode::XmpMeta;
        return XmpNode::Other;
    }

    void startElement()
    {
        const XmpNode parent = m_open.empty() ? XmpNode::Other : m_open.back();
        // Only direct children of a description count, so the same name nested deeper in another
        // property is copied. The element is not pushed on `m_open`, since `leftOut` swallows its
        // end tag and `endElement` never sees it.
        if (parent == XmpNode::Description && isMirrored(m_reader.namespaceUri(), m_reader.name())) {
            m_skipping = 1;
            m_removed = true;
            return;
        }
        const XmpNode kind = kindOf(parent);
        m_sawRdf = m_sawRdf || kind == XmpNode::Rdf;
        m_writer.writeStartElement(m_reader.qualifiedName().toString());
        // The reader keeps declarations apart from the attributes; without this copy the prefixes
        // in the qualified names would be unbound.
        for (const QXmlStreamNamespaceDeclaration& ns : m_reader.namespaceDeclarations()) {
            const QString prefix = ns.prefix().toString();
            m_writer.writeAttribute(prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix,
                                    ns.namespaceUri().toString());
        }
        copyAttributes(kind);
        m_open.push_back(kind);
    }

    // A description's mirrored attributes are left out; its rdf:about is
    // what the new description says too.
    void copyAttributes(XmpNode kind)
    {
        for (const QXmlStreamAttribute& a : m_reader.attributes()) {
            if (kind == XmpNode::Description && isMirrored(a.namespaceUri(), a.name())) {
                m_removed = true;
                continue;
            }
            // With several descriptions, the last rdf:about read before the new values are written
            // is the one they take.
            if (kind == XmpNode::Description && a.namespaceUri() == rdfNs && a.name() == QLatin1String("about"))
                m_about = a.value().toString();
            m_writer.writeAttribute(a.qualifiedName().toString(), a.value().toString());
        }
    }

    void endElement()
    {
        const XmpNode kind = m_open.empty() ? XmpNode::Other : m_open.back();
        if (!m_open.empty())
            m_open.pop_back();
        // The new values go at the end of the first rdf:RDF, or into one of
        // their own when the packet has none.
        if (!m_written && (kind == XmpNode::Rdf || (kind == XmpNode::XmpMeta && !m_sawRdf))) {
            m_written = true;
            writeNewValues(kind);
        }
        m_writer.writeEndElement();
    }

    void writeNewValues(XmpNode closing)
    {
        if (!m_anyValue)
            return;
        // Closing an rdf:RDF, the description goes straight into it; closing an xmpmeta, it needs
        // an rdf:RDF around it first.
        if (closing != XmpNode::XmpMeta) {
            writeMirrors(m_writer, m_values, m_about);
            return;
        }
        m_writer.writeStartElement(QStringLiteral("rdf:RDF"));
        m_writer.writeAttribute(QStringLiteral("xmlns:rdf"), rdfNs);
        writeMirrors(m_writer, m_values, m_about);
        m_writer.writeEndElement();
    }

    // Text, comments, processing instructions and entity references, as read.
    void copyContent(QXmlStreamReader::TokenType token)
    {
        switch (token) {
        case QXmlStreamReader::Characters:
            if (m_reader.isCDATA())
                m_writer.writeCDATA(m_reader.text().toString());
            else
                m_writer.writeCharacters(m_reader.text().toString());
            break;
        case QXmlStreamReader::Comment:
            m_writer.writeComment(m_reader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            m_writer.writeProcessingInstruction(m_reader.processingInstructionTarget().toString(),
                                                m_reader.processingInstructionData().toString());
            break;
        case QXmlStreamReader::EntityReference:
            m_writer.writeEntityReference(m_reader.name().toString());
            break;
        default:
            break;
        }
    }

    const std::vector<QStringList> m_values;
    bool m_anyValue = false;
    QXmlStreamReader m_reader;
    // Declared before `m_writer`, which keeps its address, so it is built earlier and destroyed
    // later.
    QByteArray m_out;
    QXmlStreamWriter m_writer;
    // One entry for each element written and not yet closed, innermost last; elements left out are
    // not in it.
    std::vector<XmpNode> m_open;
    int m_skipping = 0;         // depth inside a mirrored property being left out
    bool m_justRemoved = false; // the line a property left out stood on goes too
    bool m_removed = false;
    bool m_written = false;
    bool m_sawRdf = false;
    QString m_about;
};

} // namespace

std::optional<QByteArray> xmpWithInfo(const QByteArray& packet, const QVariantMap& attributes)
{
    return XmpRewrite(packet, attributes).run(packet);
}

} // namespace davu::detail
