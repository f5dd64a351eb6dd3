/*
 * Turns the plain text of a PDF's pages into a minimal Word package of three XML parts, zipped
 * into one .docx. writeWordDocument drives the work: it splits each page's text into lines, has
 * wordDocumentPart make every line a paragraph with its text escaped, and writes the parts to a
 * path staged by the run. Only text and page breaks are carried over, not fonts, images or layout.
 * The file stays staged until the run publishes it.
 */
#include "doctools/WordDocumentWriter.h"

#include "doctools/ToolRun.h"
#include "pdfraw/MiniZip.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "strings/Strings.h"

namespace davu {
namespace {

const char* const declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

bool isLineSeparator(char16_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// XML 1.0 allows tab, line feed, carriage return, U+0020–U+D7FF,
// U+E000–U+FFFD and the supplementary planes (well-formed surrogate pairs).
bool allowedInXml(const QString& text, qsizetype i, qsizetype& width)
{
    const char16_t c = text[i].unicode();
    width = 1;
    // A valid pair reports width 2, so the caller copies both halves together; a lone half is
    // refused with width 1, so only that unit is skipped.
    if (QChar::isHighSurrogate(c)) {
        if (i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            width = 2;
            return true;
        }
        return false;
    }
    if (QChar::isLowSurrogate(c))
        return false;
    if (c == 0x09 || c == 0x0A || c == 0x0D)
        return true;
    return c >= 0x20 && c != 0xFFFE && c != 0xFFFF;
}

} // namespace

QByteArray wordContentTypesPart()
{
    return QByteArray(declaration) + "\n"
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>\n"
           "<Override PartName=\"/word/document.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>\n"
           "</Types>";
}

// The target and the content type override must both name the entry word/document.xml that
// writeWordDocument puts in the package, or a reader cannot find the text.
QByteArray wordRelationshipsPart()
{
    return QByteArray(declaration) + "\n"
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
           "<Relationship Id=\"rId1\" "
           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
           "Target=\"word/document.xml\"/>\n"
           "</Relationships>";
}

QStringList splitTextLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineSeparator(text[i].unicode())) {
            lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    // The rest is added even when empty, so the result has at least one line: empty text gives one
    // empty line, and "a" with a line feed gives "a" and "".
    lines.append(text.mid(start));
    return lines;
}

QString escapeWordText(const QString& line)
{
    QString out;
    out.reserve(line.size() + 16);
    for (qsizetype i = 0; i < line.size();) {
        qsizetype width = 1;
        // Forbidden characters are dropped without a substitute, as one of them would make the
        // whole part malformed XML: A, U+0001, B becomes AB.
        if (!allowedInXml(line, i, width)) {
            i += width;
            continue;
        }
        const QChar c = line[i];
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else
            out += line.mid(i, width);
        i += width;
    }
    return out;
}

QByteArray wordDocumentPart(const QList<QStringList>& pages)
{
    QString body;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        // Breaks go between pages only: three pages get two.
        if (p > 0)
            body += QLatin1String("<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>");
        for (const QString& line : pages[p]) {
            body += QLatin1String("<w:p><w:r><w:t xml:space=\"preserve\">");
            body += escapeWordText(line);
            body += QLatin1String("</w:t></w:r></w:p>");
        }
    }
    return QByteArray(declaration)
           + "\n<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">\n<w:body>"
           + body.toUtf8() + "</w:body>\n</w:document>";
}

ToolStatus writeWordDocument(ToolRun& run, const PdfDocument& document, const QString& baseName)
{
    const QList<PdfPage> all = document.pages();
    const int pages = int(all.size());
    QList<QStringList> entries;
    qint64 characters = 0;
    for (int i = 0; i < pages; ++i) {
        if (auto s = run.check(); !s)
            return s;
        const PdfPage& page = all[i];
        // A null page still adds an entry with one empty line, so the pages after it keep their
        // position.
        const QString text = page.isNull() ? QString() : page.plainText();
        characters += text.size();
        entries.append(splitTextLines(text));
        // Reading the pages takes the first 70 percent of the progress: page 5 of 10 reports 0.35.
        run.report(double(i + 1) / std::max(pages, 1) * 0.7);
    }
    // Checked before stageFile, so a document without text leaves no staged output behind.
    if (pages == 0 || characters < 1)
        return toolFailure(ToolEngineError::message(Strings::toolsErrNoText()));
    const QByteArray documentXml = wordDocumentPart(entries);
    run.report(0.85);
    auto path = run.stageFile(baseName, QStringLiteral("docx"));
    if (!path.ok())
        return toolFailure(path.error());
    const std::vector<MiniZip::Entry> parts{
        {QStringLiteral("[Content_Types].xml"), wordContentTypesPart()},
        {QStringLiteral("_rels/.rels"), wordRelationshipsPart()},
        {QStringLiteral("word/document.xml"), documentXml},
    };
    const auto written = MiniZip::write(parts, path.value());
    if (!written.ok()) {
        // Without this the entry would stay in the run's staged list, and a later publish would
        // fail on a missing file or publish an incomplete one.
        run.discardStaged(path.value());
        return toolFailure(ToolEngineError::platform(written.error()));
    }
    return {};
}

} // namespace davu
