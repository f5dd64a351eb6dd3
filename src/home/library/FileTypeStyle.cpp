/*
 * Maps a path to its symbol, tint, badge and kind name by the lower-cased suffix, without opening
 * the file; whether it is a folder is the caller's word. forItem tries the folder first, then the
 * known suffixes, and ends with a grey document symbol that shows the suffix itself.
 */
#include "home/library/FileTypeStyle.h"

#include "strings/Strings.h"

#include <QFileInfo>
#include <QTextBoundaryFinder>

namespace davu {

namespace {

DSColor hex(const char* code) { return DSColor::fixed(QColor(QLatin1String(code))); }
// The platform's system grey in each appearance.
DSColor systemGrey() { return DSColor(QColor(0x8E, 0x8E, 0x93), QColor(0x98, 0x98, 0x9D)); }

// The first n user-perceived characters.
QString firstCharacters(const QString& text, int n)
{
    // Counting by grapheme keeps a letter and its combining marks together.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (count < n && finder.toNextBoundary() != -1)
        ++count;
    // A position of -1 means the text ran out before n: "TXT" with 5 stays whole, while "MARKDOWN"
    // is cut to "MARKD".
    const qsizetype end = finder.position() < 0 ? text.size() : finder.position();
    return text.left(end);
}

// The C locale turns "gif" into "GIF" everywhere; Turkish rules would give a dotted capital I.
QString upper(const QString& text) { return QLocale::c().toUpper(text); }

} // namespace

const QSet<QString>& FileTypeStyle::imageExtensions()
{
    static const QSet<QString> set{QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                   QStringLiteral("heic"), QStringLiteral("gif"), QStringLiteral("bmp"),
                                   QStringLiteral("tiff"), QStringLiteral("tif")};
    return set;
}

FileTypeStyle FileTypeStyle::forItem(const QString& path, bool isFolder)
{
    // Tested before the suffix, so a folder named scans.pdf is not styled as a PDF.
    if (isFolder)
        return {QStringLiteral("folder.fill"), hex("#3B82F6"), std::nullopt, Strings::fmInfoKindFolder()};
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("pdf"))
        return {QStringLiteral("doc.fill"), hex("#EF4444"), QStringLiteral("PDF"), Strings::fmInfoKindPDF()};
    if (imageExtensions().contains(ext))
        return {QStringLiteral("photo.fill"), hex("#8B5CF6"), upper(ext), Strings::fmInfoKindImage()};
    if (ext == QLatin1String("zip"))
        return {QStringLiteral("doc.zipper"), hex("#14B8A6"), QStringLiteral("ZIP"), Strings::fmInfoKindZip()};
    // The badge is cut to five characters, while the generic kind name below uses the whole
    // suffix.
    const QString badge = firstCharacters(upper(ext), 5);
    const QString doc = QStringLiteral("doc");
    if (ext == QLatin1String("docx") || ext == QLatin1String("doc"))
        return {doc, systemGrey(), badge, Strings::fmInfoKindWord()};
    if (ext == QLatin1String("txt"))
        return {doc, systemGrey(), badge, Strings::fmInfoKindText()};
    if (ext.isEmpty())
        return {doc, systemGrey(), std::nullopt, Strings::fmInfoKindFile()};
    return {doc, systemGrey(), badge, Strings::format(Strings::fmInfoKindGeneric(), upper(ext))};
}

} // namespace davu
