#pragma once
// How many font and picture objects a PDF holds, as pdffonts and pdfimages
// list them, each counted once however many pages use it: what tells a copy
// that shares its resources from one that copied them again.
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>

namespace davu::test {

struct SharedCount {
    int fonts = -1;
    int pictures = -1;
    bool operator==(const SharedCount&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SharedCount& c)
{
    return out << "{fonts " << c.fonts << ", pictures " << c.pictures << "}";
}

// A program's standard output (its warnings left out); none when it failed.
inline std::optional<QByteArray> listingOf(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}

// -1 for a count whose program failed.
inline SharedCount sharedCount(const QString& path)
{
    SharedCount count;
    if (const auto fonts = listingOf(QStringLiteral("pdffonts"), {path}))
        count.fonts = int(QString::fromUtf8(*fonts).trimmed().split(QLatin1Char('\n')).size()) - 2;
    if (const auto images = listingOf(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path})) {
        QSet<QString> objects;
        const QStringList lines = QString::fromUtf8(*images).trimmed().split(QLatin1Char('\n'));
        for (qsizetype i = 2; i < lines.size(); ++i) {
            const QStringList columns = lines[i].simplified().split(QLatin1Char(' '));
            if (columns.size() > 11)
                objects.insert(columns[10]);
        }
        count.pictures = int(objects.size());
    }
    return count;
}

} // namespace davu::test
