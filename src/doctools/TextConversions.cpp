#include "doctools/TextConversions.h"

#include "doctools/OutputNaming.h"
#include "doctools/PagePlacement.h"
#include "doctools/ToolRun.h"
#include "pagetext/PageOCRService.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "strings/Strings.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextLayout>

#include <algorithm>
#include <functional>

namespace davu {
namespace {

ToolStatus fail(const QString& message)
{
    return toolFailure(ToolEngineError::message(message));
}

constexpr double pageWidth = 595;
constexpr double pageHeight = 842;
constexpr double inset = 48;

// Paragraphs are laid out this many characters at a time: one line without
// spaces or breaks (minified data, an encoded blob) would otherwise be laid
// out as a whole, at a cost that grows with the square of its length.
constexpr qsizetype pieceLength = 2048;

// Fills A4 pages with laid-out lines, starting a new page when the next line
// does not fit.
class PageFiller {
public:
    PageFiller(QPdfWriter& writer, QPainter& painter) : m_writer(writer), m_painter(painter) {}

    // True when this line went onto a new page after a full one.
    bool place(const QTextLine& line)
    {
        bool newPage = false;
        if (!m_started || (m_y + line.height() > inset + frameHeight && m_onPage > 0)) {
            if (m_started) {
                m_writer.newPage();
                newPage = true;
            }
            m_started = true;
            ++m_pages;
            m_painter.fillRect(QRectF(0, 0, pageWidth, pageHeight), Qt::white);
            m_painter.setPen(Qt::black);
            m_y = inset;
            m_onPage = 0;
        }
        line.draw(&m_painter, QPointF(inset - line.x(), m_y - line.y()));
        m_y += line.height();
        ++m_onPage;
        return newPage;
    }

    static constexpr double frameWidth = pageWidth - 2 * inset;
    static constexpr double frameHeight = pageHeight - 2 * inset;

    // The pages begun so far.
    int count() const { return m_pages; }

private:
    QPdfWriter& m_writer;
    QPainter& m_painter;
    bool m_started = false;
    int m_pages = 0;
    double m_y = inset;
    int m_onPage = 0;
};

// Lays one paragraph out piece by piece and hands its lines to the pages.
// Every line but the last of a piece is final; the last may run on, so its
// text starts the next piece. `pageDone` is told the text position reached
// whenever a page is full.
ToolStatus typesetParagraph(ToolRun& run, QStringView paragraph, const QFont& font, QPdfWriter& writer,
                            PageFiller& pages, const std::function<void(qsizetype)>& pageDone)
{
    qsizetype start = 0;
    do {
        if (auto s = run.check(); !s)
            return s;
        qsizetype end = std::min(start + pieceLength, paragraph.size());
        if (end < paragraph.size() && paragraph[end - 1].isHighSurrogate())
            --end; // never between the halves of one character
        const bool last = end == paragraph.size();
        QTextLayout layout(paragraph.sliced(start, end - start).toString(), font, &writer);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(PageFiller::frameWidth);
        }
        layout.endLayout();
        const int count = layout.lineCount();
        // A piece of one line (a very small font) is taken whole: carrying
        // its only line on would never move forward.
        const int keep = !last && count > 1 ? count - 1 : count;
        for (int i = 0; i < keep; ++i) {
            const QTextLine line = layout.lineAt(i);
            if (pages.place(line))
                pageDone(start + line.textStart());
        }
        start = keep < count ? start + layout.lineAt(keep).textStart() : end;
    } while (start < paragraph.size());
    return {};
}

// Whether anything in the text would leave a mark on the page: blanks and
// invisible format characters (zero-width spaces and joiners, byte order
// marks, soft hyphens) do not.
bool holdsText(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!QChar::isSpace(c) && QChar::category(c) != QChar::Other_Format)
            return true;
    }
    return false;
}

} // namespace

PageRecognizer defaultPageRecognizer()
{
    return [](const PdfPage& page) -> std::optional<QStringList> {
        const auto result = PageOCRService::recognize(page);
        if (!result)
            return std::nullopt;
        QStringList lines;
        for (const auto& line : result->lines)
            lines.append(line.text);
        return lines;
    };
}

ToolStatus writeTextExtract(ToolRun& run, const PdfDocument& document, const QString& baseName,
                            const PageRecognizer& recognize)
{
    auto path = run.stageFile(outputBaseName(baseName, Strings::toolsSuffixText()), QStringLiteral("txt"));
    if (!path.ok())
        return toolFailure(path.error());
    // Each page's text goes to the file as soon as it is read, so the text of
    // the whole document is never held at once. The file is written beside
    // its place and put there only when complete: a failed or cancelled run
    // leaves no part of it.
    QSaveFile file(path.value());
    file.setDirectWriteFallback(false);
    const auto stop = [&](const ToolStatus& status) {
        file.cancelWriting();
        run.discardStaged(path.value());
        return status;
    };
    const auto writeFailed = [&] { return stop(toolFailure(ToolEngineError::platform(file.errorString()))); };
    if (!file.open(QIODevice::WriteOnly))
        return writeFailed();

    // One page at a time on this thread: MuPDF's text extraction takes its
    // shared locks so often that more threads only wait for each other.
    const QList<PdfPage> all = document.pages();
    const int pages = int(all.size());
    bool first = true;
    bool found = false;
    for (int i = 0; i < pages; ++i) {
        if (auto s = run.check(); !s)
            return stop(s);
        const PdfPage& page = all[i];
        if (!page.isNull()) {
            QString text = page.plainText().trimmed();
            if (text.size() < ocrTextThreshold && recognize) {
                if (const auto lines = recognize(page)) {
                    const QString recognised = lines->join(QLatin1Char('\n'));
                    if (recognised.size() > text.size())
                        text = recognised;
                }
            }
            // Sections are separated by a blank line.
            QString section = first ? QString() : QStringLiteral("\n\n");
            section += Strings::format(Strings::toolsTxtPageHeader(), i + 1) + QLatin1Char('\n') + text;
            const QByteArray bytes = section.toUtf8();
            if (file.write(bytes) != bytes.size())
                return writeFailed();
            first = false;
            found = found || !text.isEmpty();
        }
        run.report(double(i + 1) / std::max(pages, 1));
    }
    if (!found)
        return stop(fail(Strings::toolsErrOCREmpty()));
    // A short write (a full disk) shows only in flush: commit would put the
    // truncated file in place.
    if (!file.flush() || !file.commit())
        return writeFailed();
    return {};
}

ToolStatus typesetTextToPDF(ToolRun& run, const QString& textPath, double fontSize)
{
    QFile file(textPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(Strings::toolsErrTextRead());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(Strings::toolsErrTextRead());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes); // every byte is one Latin-1 character
    // Nothing to lay out (blanks, invisible characters) is refused like an
    // unreadable file rather than written as blank pages.
    if (!holdsText(text))
        return fail(Strings::toolsErrTextRead());

    auto path = run.stageFile(QFileInfo(textPath).completeBaseName(), QStringLiteral("pdf"));
    if (!path.ok())
        return toolFailure(path.error());
    // The drawing layer writes into the staged file held open here; it is
    // checked through that descriptor before the run publishes it.
    QFile staged(path.value());
    if (!staged.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        run.discardStaged(path.value());
        return toolFailure(ToolEngineError::platform(staged.errorString()));
    }
    QPdfWriter writer(&staged);
    writer.setResolution(72);
    writer.setCreator(QString());
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(pageWidth, pageHeight), QPageSize::Point, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (fontSize > 0)
        font.setPointSizeF(fontSize);

    QPainter painter(&writer);
    if (!painter.isActive()) {
        run.discardStaged(path.value());
        return fail(Strings::toolsErrWrite());
    }
    // Lines go onto pages as they are laid out, so only one piece of text
    // is held laid out at a time.
    PageFiller pages(writer, painter);
    const double total = double(text.size());
    qsizetype offset = 0;
    const auto pageDone = [&](qsizetype within) { run.report(std::min(double(offset + within) / total, 1.0)); };
    const QStringView all(text);
    while (offset <= all.size()) {
        qsizetype end = all.indexOf(QLatin1Char('\n'), offset);
        if (end < 0)
            end = all.size();
        if (auto status = typesetParagraph(run, all.sliced(offset, end - offset), font, writer, pages, pageDone);
            !status) {
            painter.end();
            run.discardStaged(path.value());
            return status;
        }
        offset = end + 1;
    }
    if (!painter.end() || !staged.flush()) {
        run.discardStaged(path.value());
        return fail(Strings::toolsErrWrite());
    }
    // Every page laid out is in the file, each readable.
    if (ToolStatus whole = checkWrittenFile(staged.handle(), pages.count()); !whole) {
        run.discardStaged(path.value());
        return whole;
    }
    run.report(1.0);
    return {};
}

} // namespace davu
