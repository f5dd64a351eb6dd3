// The SHA-256 of a large file (the sidecar key of a saved document) as a
// whole process of this program against `openssl dgst -sha256` on the same
// file: interleaved pairs on the same two cores, the median of the per-pair
// ratios. The file is 289 MB of varied bytes (the size of the largest
// document the save rows use; DAVU_BENCH_HASH_MB sets another), read from
// the page cache by both sides.
//
// Target: within 1.2x of openssl.

#include "support/MeasuredProcess.h"
#include "support/TwoCores.h"
#include "support/WholeProcess.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include "platform/core/Hash.h"

namespace {

bool writeVariedBytes(const QString& path, qint64 megabytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    quint64 x = 88172645463325252ull; // xorshift: bytes no compressor or cache shortcut helps with
    for (qint64 m = 0; m < megabytes; ++m) {
        for (qsizetype i = 0; i < block.size(); i += 8) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            std::memcpy(block.data() + i, &x, 8);
        }
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--hash") == 0) {
        std::printf("%s\n", qPrintable(davu::Hash::sha256HexOfFile(QString::fromLocal8Bit(argv[2]))));
        return 0;
    }
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        std::printf("openssl is missing: nothing to compare with\n");
        return 0;
    }
    davu::bench::pinToTwoCores();
    const qint64 megabytes =
        qEnvironmentVariableIsSet("DAVU_BENCH_HASH_MB") ? qEnvironmentVariableIntValue("DAVU_BENCH_HASH_MB") : 289;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("large.bin"));
    if (!writeVariedBytes(file, megabytes)) {
        std::printf("could not write the %lld MB file\n", static_cast<long long>(megabytes));
        return 1;
    }
    const QString self = QString::fromLocal8Bit(argv[0]);
    const auto ours = davu::bench::runWholeProcess(self, {QStringLiteral("--hash"), file});
    const auto theirs =
        davu::bench::runWholeProcess(openssl, {QStringLiteral("dgst"), QStringLiteral("-sha256"), file});
    if (!ours.ok() || !theirs.ok() || !theirs.out.trimmed().endsWith(ours.out.trimmed())) {
        std::printf("the two digests differ or a run failed\n");
        return 1;
    }
    const davu::bench::Comparison c = davu::bench::compare(
        self, {QStringLiteral("--hash"), file}, openssl, {QStringLiteral("dgst"), QStringLiteral("-sha256"), file}, 9);
    const QByteArray what =
        QStringLiteral("SHA-256 of a %1 MB file vs openssl dgst -sha256 (target <= 1.2)").arg(megabytes).toUtf8();
    davu::bench::printComparison(what.constData(), c);
    return c.ok ? 0 : 1;
}
