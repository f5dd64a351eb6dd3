// Names, MIME types and numbers of attached files.
#include "interchange/PDFFileAttachmentEmbedder.h"

#include <cmath>
#include <utility>

namespace davu {

// Small conversions without shared state, for values that go into a PDF or come out of one.
// Numbers are written with a point and without an exponent, as PDF syntax needs, and a value that
// is not finite becomes 0.
QByteArray PDFFileAttachmentEmbedder::fixed(double value, int decimals)
{
    return QByteArray::number(std::isfinite(value) ? value : 0.0, 'f', decimals);
}

// Separators and control characters are replaced, not removed, so "../a.pdf" becomes ".._a.pdf"
// and can no longer name another folder.
QString PDFFileAttachmentEmbedder::bareFileName(const QString& name, const QString& fallback)
{
    QString out;
    for (const QChar c : name)
        out += (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F) ? QChar(u'_') : c;
    // A blank name cannot be used for a file, and the two dot names mean folders.
    if (out.trimmed().isEmpty() || out == u"." || out == u"..")
        return fallback;
    return out;
}

// Expects the extension without its dot, in any case: "PDF" matches, while ".pdf" gets the general
// type at the end.
QString PDFFileAttachmentEmbedder::mimeType(const QString& extension)
{
    static const std::pair<const char*, const char*> table[] = {
        {"pdf", "application/pdf"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"heic", "image/heic"},
        {"txt", "text/plain"},
        {"csv", "text/csv"},
        {"rtf", "application/rtf"},
        {"doc", "application/msword"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"ppt", "application/vnd.ms-powerpoint"},
        {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        {"zip", "application/zip"},
        {"mp3", "audio/mpeg"},
        // An mp4 file is labelled audio too, like the recordings it usually is.
        {"m4a", "audio/mp4"},
        {"mp4", "audio/mp4"},
        {"mov", "video/quicktime"},
    };
    const QString ext = extension.toLower();
    for (const auto& [e, type] : table)
        if (ext == QLatin1String(e))
            return QLatin1String(type);
    return QStringLiteral("application/octet-stream");
}

} // namespace davu
