#pragma once

// Internal to src/platform/pdf: the properties of an XMP packet that say
// what the Info dictionary says, kept in step with it. Readers that find
// both prefer the XMP, so a title or author changed or removed in Info
// alone would still show, and still travel with the file.

#include <QByteArray>
#include <QVariantMap>

#include <optional>

namespace davu::detail {

// `packet` with every property that mirrors Info (dc:title, dc:creator,
// dc:description, dc:subject, pdf:Keywords, pdf:Producer, xmp:CreatorTool,
// xmp:CreateDate, xmp:ModifyDate) taken out wherever an rdf:Description
// holds it, as an element or an attribute, and those of `attributes` (keys
// as PdfDocument::attributes gives them) written anew in one rdf:Description
// of their own; empty texts are left out. Everything else in the packet
// stays. The packet itself when it holds none of them and none is written;
// nothing when it is not XML that can be kept in step (the caller drops it).
std::optional<QByteArray> xmpWithInfo(const QByteArray& packet, const QVariantMap& attributes);

} // namespace davu::detail
