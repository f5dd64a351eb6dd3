#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace davu {

class PdfObject;
class PdfPage;

// The page's decoded content streams, each followed by one line feed; streams
// still held in a picture codec are skipped. None when the page has no
// dictionary or nothing came out. Byte ranges found in this text are what the
// page engines splice over.
std::optional<QByteArray> decodedPageContent(const PdfPage& page);

// The decoded content of the Form XObject of that name in the page's
// (inherited) resources; none when it is missing or not plainly decodable.
std::optional<QByteArray> formContent(const PdfPage& page, const QString& name);

} // namespace davu
