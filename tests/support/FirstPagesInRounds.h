#pragma once
// One file of page 1 of each of `names` (files of `fixtures`, without
// ".pdf"), `rounds` times over, made by qpdf in `folder`. Each round reads
// copies of its own, so no annotation is listed on two pages.
#include "support/ExternalTools.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace davu::test {

inline QString firstPagesInRounds(const QString& folder, const QString& fixtures, const QStringList& names, int rounds,
                                  const QString& outName = QStringLiteral("many.pdf"))
{
    QStringList args{QStringLiteral("--empty"), QStringLiteral("--pages")};
    for (int i = 0; i < rounds; ++i)
        for (const QString& name : names) {
            const QString copy = QDir(folder).filePath(QStringLiteral("%1-%2.pdf").arg(name).arg(i));
            if (!QFile::copy(QDir(fixtures).filePath(name + QStringLiteral(".pdf")), copy))
                return {};
            args << copy << QStringLiteral("1");
        }
    const QString out = QDir(folder).filePath(outName);
    args << QStringLiteral("--") << out;
    return runTool(QStringLiteral("qpdf"), args).exitCode == 0 ? out : QString();
}

} // namespace davu::test
