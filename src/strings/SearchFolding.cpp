/*
 * Splits letters from their accents, drops the nonspacing marks and then folds case, so "Été"
 * becomes "ete"; the two replacements handle a letter that has no decomposition.
 */
#include "strings/SearchFolding.h"

namespace davu {

QString foldForSearch(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            folded.append(c);
    }
    folded = folded.toCaseFolded();
    folded.replace(QChar(0x0111), QLatin1Char('d'));
    folded.replace(QChar(0x0110), QLatin1Char('d'));
    return folded;
}

} // namespace davu
