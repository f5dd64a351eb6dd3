#include "doctools/TextConversions.h"

#include "doctools/OutputNaming.h"
#include "doctools/ToolRun.h"
#include "pagetext/PageOCRService.h"
#include "platform/core/Paths.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "strings/Strings.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>
#include <QPdfWriter>
#include <QStringDecoder>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace davu {
namespace {

ToolStatus fail(const QString& message)
{
    return toolFailure(ToolEngineError::message(message));
}

constexpr double pageWidth = 595;
constexpr double pageHeight = 842;
constexpr double inset = 48;

// One laid-out line: its layout and line index, and where it starts in the text.
struct PlacedLine {
    int layout;
    int line;
    qsizetype end; // text position just after this line
};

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
    // One page at a time on this thread: MuPDF's text extraction takes its
    // shared locks so often that more threads only wait for each other.
    const QList<PdfPage> all = document.pages();
    const int pages = int(all.size());
    QStringList sections;
    bool found = false;
    for (int i = 0; i < pages; ++i) {
        if (auto s = run.check(); !s)
            return s;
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
            sections.append(Strings::format(Strings::toolsTxtPageHeader(), i + 1) + QLatin1Char('\n') + text);
            found = found || !text.isEmpty();
        }
        run.report(double(i + 1) / std::max(pages, 1));
    }
    if (!found)
        return fail(Strings::toolsErrOCREmpty());
    auto path = run.stageFile(outputBaseName(baseName, Strings::toolsSuffixText()), QStringLiteral("txt"));
    if (!path.ok())
        return toolFailure(path.error());
    const auto written = Paths::writeFileAtomically(path.value(), sections.join(QStringLiteral("\n\n")).toUtf8());
    if (!written.ok()) {
        run.discardStaged(path.value());
        return toolFailure(ToolEngineError::platform(written.error().description));
    }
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
    if (text.trimmed().isEmpty())
        return fail(Strings::toolsErrTextRead());

    auto path = run.stageFile(QFileInfo(textPath).completeBaseName(), QStringLiteral("pdf"));
    if (!path.ok())
        return toolFailure(path.error());
    QPdfWriter writer(path.value());
    writer.setResolution(72);
    writer.setCreator(QString());
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(pageWidth, pageHeight), QPageSize::Point, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (fontSize > 0)
        font.setPointSizeF(fontSize);

    // Lay the paragraphs out once, then fill pages line by line.
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    std::vector<PlacedLine> lines;
    const double frameWidth = pageWidth - 2 * inset;
    const double frameHeight = pageHeight - 2 * inset;
    qsizetype offset = 0;
    for (const QString& paragraph : paragraphs) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font, &writer);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(frameWidth);
            lines.push_back({int(layouts.size()), line.lineNumber(), offset + line.textStart() + line.textLength()});
        }
        layout->endLayout();
        offset += paragraph.size() + 1;
        layouts.push_back(std::move(layout));
    }

    const double total = double(text.size());
    QPainter painter(&writer);
    if (!painter.isActive()) {
        run.discardStaged(path.value());
        return fail(Strings::toolsErrWrite());
    }
    size_t next = 0;
    bool firstPage = true;
    while (true) {
        if (auto s = run.check(); !s) {
            painter.end();
            return s;
        }
        if (!firstPage)
            writer.newPage();
        firstPage = false;
        painter.fillRect(QRectF(0, 0, pageWidth, pageHeight), Qt::white);
        painter.setPen(Qt::black);
        double y = inset;
        size_t drawn = 0;
        while (next < lines.size()) {
            const QTextLine line = layouts[size_t(lines[next].layout)]->lineAt(lines[next].line);
            if (y + line.height() > inset + frameHeight && drawn > 0)
                break;
            line.draw(&painter, QPointF(inset - line.x(), y - line.y()));
            y += line.height();
            ++next;
            ++drawn;
        }
        if (drawn < 1)
            break;
        const double done = next < lines.size() ? double(lines[next - 1].end) : total;
        run.report(std::min(done / total, 1.0));
        if (next >= lines.size())
            break;
    }
    if (!painter.end()) {
        run.discardStaged(path.value());
        return fail(Strings::toolsErrWrite());
    }
    return {};
}

} // namespace davu
