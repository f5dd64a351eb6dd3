// Reading values out of dictionary texts, and the small texts we write.
#include "interchange/PDFFileAttachmentEmbedder.h"
#include "interchange/RawTextScan.h"

#include <QStringDecoder>

namespace davu {

using namespace rawtext;

std::optional<int64_t> PDFFileAttachmentEmbedder::refNumber(const QString& key, const QByteArray& text)
{
    const auto m = firstMatch(key + QStringLiteral("\\s+(\\d+)\\s+0\\s+R"), text);
    return m ? parseInt(m->captured(1).toLatin1()) : std::nullopt;
}

std::optional<int64_t> PDFFileAttachmentEmbedder::intValue(const QString& key, const QByteArray& text)
{
    const auto m = firstMatch(key + QStringLiteral("\\s+(\\d+)"), text);
    return m ? parseInt(m->captured(1).toLatin1()) : std::nullopt;
}

std::optional<QString> PDFFileAttachmentEmbedder::literalString(const QString& key, const QByteArray& text)
{
    const auto m = firstMatch(key + QStringLiteral("\\s*\\("), text);
    if (!m)
        return std::nullopt;
    const qsizetype open = m->capturedEnd(0);
    const qsizetype close = text.indexOf(')', open);
    if (close < 0)
        return std::nullopt;
    // The value ends at the first ")", escaped or not; only these three
    // escapes are undone.
    QString value = QString::fromUtf8(text.mid(open, close - open));
    value.replace(QStringLiteral("\\("), QStringLiteral("("));
    value.replace(QStringLiteral("\\)"), QStringLiteral(")"));
    value.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return value;
}

std::optional<QString> PDFFileAttachmentEmbedder::textString(const QString& key, const QByteArray& text)
{
    if (const auto m = firstMatch(key + QStringLiteral("\\s*<"), text)) {
        const qsizetype close = text.indexOf('>', m->capturedEnd(0));
        if (close >= 0) {
            QString digits;
            for (const char c : text.mid(m->capturedEnd(0), close - m->capturedEnd(0)))
                if (std::isxdigit(static_cast<unsigned char>(c)))
                    digits.append(QLatin1Char(c));
            if (const auto s = decodeHexString(digits))
                return s;
        }
    }
    return literalString(key, text);
}

std::optional<QString> PDFFileAttachmentEmbedder::decodeHexString(const QString& hexDigits)
{
    QString digits = hexDigits;
    if (digits.size() % 2)
        digits.append(u'0');
    const QByteArray bytes = QByteArray::fromHex(digits.toLatin1());
    if (bytes.isEmpty())
        return std::nullopt;
    if (bytes.size() >= 2 && quint8(bytes[0]) == 0xFE && quint8(bytes[1]) == 0xFF) {
        const QByteArray rest = bytes.mid(2);
        if (rest.size() % 2)
            return std::nullopt;
        QStringDecoder decoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
        QString s = decoder.decode(rest);
        if (decoder.hasError())
            return std::nullopt;
        return s;
    }
    return QString::fromLatin1(bytes);
}

std::optional<int64_t> PDFFileAttachmentEmbedder::embeddedFileNumber(const QByteArray& fileSpecText)
{
    const auto m = firstMatch(QStringLiteral("/EF\\s*<<"), fileSpecText);
    if (!m)
        return std::nullopt;
    const qsizetype close = fileSpecText.indexOf(">>", m->capturedEnd(0));
    if (close < 0)
        return std::nullopt;
    return refNumber(QStringLiteral("/F"), fileSpecText.mid(m->capturedEnd(0), close - m->capturedEnd(0)));
}

std::optional<QRectF> PDFFileAttachmentEmbedder::parseRect(const QByteArray& text)
{
    const auto m = firstMatch(QStringLiteral("/Rect\\s*\\[([^\\]]*)\\]"), text);
    if (!m)
        return std::nullopt;
    std::vector<double> numbers;
    for (const QString& s : captures(QStringLiteral("(-?\\d+\\.?\\d*)"), m->captured(0).toLatin1())) {
        bool ok = false;
        const double v = s.toDouble(&ok);
        if (ok && std::isfinite(v))
            numbers.push_back(v);
    }
    if (numbers.size() < 4)
        return std::nullopt;
    return QRectF(numbers[0], numbers[1], numbers[2] - numbers[0], numbers[3] - numbers[1]);
}

QStringList PDFFileAttachmentEmbedder::captures(const QString& pattern, const QByteArray& text)
{
    QStringList out;
    const QRegularExpression re(pattern);
    if (!re.isValid())
        return out;
    auto it = re.globalMatch(view(text));
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.lastCapturedIndex() >= 1 && m.capturedStart(1) >= 0)
            out.append(m.captured(1));
    }
    return out;
}

QString PDFFileAttachmentEmbedder::hexTextString(const QString& text)
{
    QString out = QStringLiteral("<FEFF");
    for (const QChar c : text)
        out += QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    out += u'>';
    return out;
}

QString PDFFileAttachmentEmbedder::asciiFallbackName(const QString& text)
{
    QString out;
    for (const char32_t scalar : text.toUcs4())
        out += scalar < 128 ? QChar(char16_t(scalar)) : QChar(u'_');
    return out;
}

QString PDFFileAttachmentEmbedder::escapedLiteral(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    out.replace(QStringLiteral("("), QStringLiteral("\\("));
    out.replace(QStringLiteral(")"), QStringLiteral("\\)"));
    return out;
}

QByteArray PDFFileAttachmentEmbedder::fixed(double value, int decimals)
{
    return QByteArray::number(std::isfinite(value) ? value : 0.0, 'f', decimals);
}

QString PDFFileAttachmentEmbedder::bareFileName(const QString& name, const QString& fallback)
{
    QString out;
    for (const QChar c : name)
        out += (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F) ? QChar(u'_') : c;
    if (out.trimmed().isEmpty() || out == u"." || out == u"..")
        return fallback;
    return out;
}

QString PDFFileAttachmentEmbedder::mimeSubtype(const QString& extension)
{
    static const std::pair<const char*, const char*> table[] = {
        {"pdf", "application#2Fpdf"},
        {"png", "image#2Fpng"},
        {"jpg", "image#2Fjpeg"},
        {"jpeg", "image#2Fjpeg"},
        {"gif", "image#2Fgif"},
        {"heic", "image#2Fheic"},
        {"txt", "text#2Fplain"},
        {"csv", "text#2Fcsv"},
        {"rtf", "application#2Frtf"},
        {"doc", "application#2Fmsword"},
        {"docx", "application#2Fvnd.openxmlformats#2Dofficedocument.wordprocessingml.document"},
        {"xls", "application#2Fvnd.ms#2Dexcel"},
        {"xlsx", "application#2Fvnd.openxmlformats#2Dofficedocument.spreadsheetml.sheet"},
        {"ppt", "application#2Fvnd.ms#2Dpowerpoint"},
        {"pptx", "application#2Fvnd.openxmlformats#2Dofficedocument.presentationml.presentation"},
        {"zip", "application#2Fzip"},
        {"mp3", "audio#2Fmpeg"},
        // An mp4 file is labelled audio too, like the recordings it usually is.
        {"m4a", "audio#2Fmp4"},
        {"mp4", "audio#2Fmp4"},
        {"mov", "video#2Fquicktime"},
    };
    const QString ext = extension.toLower();
    for (const auto& [e, subtype] : table)
        if (ext == QLatin1String(e))
            return QLatin1String(subtype);
    return QStringLiteral("application#2Foctet#2Dstream");
}

} // namespace davu
