/*
 * Holds the Strings members that do more than read one catalog row: they pick a singular or plural
 * form, join page numbers, map a chart kind's name to its text, or build a key at run time.
 * Translations come from the one table of StringTable::process().
 */
#include "strings/Strings.h"

#include "strings/StringTable.h"

namespace davu {

QString Strings::deleteCount(qint64 count)
{
    return countText(count, ctxDeleteCountOne(), ctxDeleteCountFormat());
}

QString Strings::countText(qint64 count, const QString& one, const QString& other)
{
    // Only exactly 1 takes the singular, so 0 reads as a plural; the count is passed to both
    // forms.
    return format(count == 1 ? one : other, count);
}

QString Strings::pageList(const QList<int>& indexes)
{
    QStringList pages;
    // Indexes are zero-based: 0 and 4 are shown as pages 1 and 5.
    for (int index : indexes)
        pages.append(format(toolsPageWordFormat(), index + 1));
    return pages.join(QStringLiteral(", "));
}

const QString& Strings::chartKindName(QStringView kind)
{
    using Reader = const QString& (*)();
    struct Kind {
        const char16_t* name;
        Reader text;
    };
    // Holds readers, not texts, so the table is constant and only the matching text is read.
    static constexpr Kind kinds[] = {
        {u"line", &Strings::chartKindLine},
        {u"bar", &Strings::chartKindBar},
        {u"horizontalBar", &Strings::chartKindHorizontalBar},
        {u"stackedBar", &Strings::chartKindStackedBar},
        {u"groupedBar", &Strings::chartKindGroupedBar},
        {u"area", &Strings::chartKindArea},
        {u"pie", &Strings::chartKindPie},
        {u"doughnut", &Strings::chartKindDoughnut},
        {u"scatter", &Strings::chartKindScatter},
        {u"radar", &Strings::chartKindRadar},
    };
    for (const Kind& k : kinds) {
        if (kind == QStringView(k.name))
            return k.text();
    }
    // Static, because the caller gets a reference.
    static const QString none;
    return none;
}

QString Strings::stampStyleTitle(const QString& styleName)
{
    // A style without a translation shows its own name.
    return lookup(QStringLiteral("StampStyle ") + styleName, styleName);
}

QString Strings::stickerGroupTitle(const QString& groupName)
{
    return lookup(QStringLiteral("StickerGroup ") + groupName, groupName);
}

QString Strings::lookup(const QString& key, const QString& englishDefault)
{
    return StringTable::process().lookup(key, englishDefault);
}

QStringList Strings::availableLanguages()
{
    return StringTable::availableLanguages(StringTable::resourceFolder());
}

QString Strings::interfaceLanguage()
{
    return StringTable::process().language();
}

} // namespace davu
