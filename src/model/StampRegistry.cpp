/*
 * Builds the stamp catalogue by joining each of 14 words with each of four style suffixes, 56
 * asset names in all, and turns asset names into readable titles. A new style needs its suffix in
 * displayName's list as well as in groups.
 */
#include "model/StampRegistry.h"

#include "model/ModelText.h"

namespace davu::StampRegistry {

QString StampGroup::title() const
{
    const QByteArray key = "StampStyle " + name.toUtf8();
    const QByteArray english = name.toUtf8();
    return modelText(key.constData(), english.constData());
}

const std::vector<StampGroup>& groups()
{
    // Built on the first call, once even with several threads, and kept until the program ends, so
    // callers may hold the reference.
    static const std::vector<StampGroup> all = [] {
        const char* words[] = {"approved", "rejected", "draft", "final", "confidential", "urgent", "reviewed",
                               "completed", "paid", "void", "copy", "verified", "check", "close"};
        const std::pair<const char*, const char*> styles[] = {
            {"Label", "label"}, {"Classic", "classic"}, {"Modern", "modern"}, {"Seal", "seal"}};
        std::vector<StampGroup> out;
        for (const auto& [name, suffix] : styles) {
            StampGroup g{QString::fromLatin1(name), {}};
            for (const char* w : words)
                g.assetNames.push_back(QString::fromLatin1(w) + u'_' + QString::fromLatin1(suffix));
            out.push_back(std::move(g));
        }
        return out;
    }();
    return all;
}

QString displayName(const QString& assetName)
{
    QString s = assetName;
    s.remove(QStringLiteral("ic_stamp_"));
    // Must come before underscores become spaces, or the suffixes would no longer match.
    for (const char* suffix : {"_label", "_classic", "_modern", "_seal"})
        s.remove(QString::fromLatin1(suffix));
    s.replace(u'_', u' ').replace(u'-', u' ');
    bool startOfWord = true;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u' ') {
            startOfWord = true;
            continue;
        }
        // Capitals inside a word are lowered too: "my-DRAFT_seal" loses its suffix, becomes "my
        // DRAFT" and ends as "My Draft".
        s[i] = startOfWord ? s[i].toUpper() : s[i].toLower();
        startOfWord = false;
    }
    return s;
}

} // namespace davu::StampRegistry
