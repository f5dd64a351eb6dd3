#pragma once
// Protected copies of a PDF made by qpdf in every encryption a user meets
// (RC4 of 40 and 128 bits, AES-128, AES-256 with object streams, and
// restrictions only, without a user password), and what qpdf shows of a
// file's protection, to check that an output is protected exactly as its
// input.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <ostream>

namespace davu::test::protected_copies {

inline const QString userPassword = QStringLiteral("user");
inline const QString ownerPassword = QStringLiteral("owner");

struct Encryption {
    const char* name;
    QStringList qpdf; // the arguments that protect a file, up to "--"
    bool userProtected = true;
};

inline const Encryption encryptions[] = {
    {"RC4 40-bit (R2)", {"--allow-weak-crypto", "--encrypt", "user", "owner", "40", "--print=n", "--modify=n", "--"}},
    {"RC4 128-bit (R3)",
     {"--allow-weak-crypto", "--encrypt", "user", "owner", "128", "--use-aes=n", "--print=low", "--modify=form", "--"}},
    {"AES-128 (R4)", {"--encrypt", "user", "owner", "128", "--use-aes=y", "--print=low", "--modify=annotate", "--"}},
    {"AES-256 (R6) with object streams",
     {"--object-streams=generate", "--encrypt", "user", "owner", "256", "--print=none", "--modify=none", "--"}},
    {"owner-restricted", {"--encrypt", "", "owner", "256", "--print=none", "--modify=none", "--extract=n", "--"}, false},
};
constexpr int encryptionCount = int(std::size(encryptions));

// What a user types to open a copy: nothing for the owner-restricted one.
inline QString typedPassword(int encryption)
{
    return encryptions[encryption].userProtected ? userPassword : QString();
}

// Writes `plain` protected as encryptions[encryption] to `to`; false when qpdf fails.
inline bool protectCopy(const QString& plain, const QString& to, int encryption)
{
    QProcess qpdf;
    qpdf.setProcessChannelMode(QProcess::MergedChannels);
    qpdf.start(QStringLiteral("qpdf"), encryptions[encryption].qpdf + QStringList{plain, to});
    return qpdf.waitForFinished(-1) && qpdf.exitStatus() == QProcess::NormalExit && qpdf.exitCode() == 0;
}

// What qpdf --show-encryption says of a file given the owner password, the
// user password and no password (exit code and text, the file's path left out).
struct ShownProtection {
    std::array<QByteArray, 3> shown;
    bool operator==(const ShownProtection&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ShownProtection& p)
{
    for (const QByteArray& s : p.shown)
        out << "\n---\n" << s.toStdString();
    return out;
}

// The three qpdf runs, started at once and read when asked for, so that
// they go side by side with other checks.
class ShowingProtection {
public:
    explicit ShowingProtection(const QString& path) : m_path(path)
    {
        const QStringList given[] = {{QStringLiteral("--password=") + ownerPassword},
                                     {QStringLiteral("--password=") + userPassword},
                                     {}};
        for (size_t i = 0; i < m_runs.size(); ++i) {
            m_runs[i] = std::make_unique<QProcess>();
            m_runs[i]->setProcessChannelMode(QProcess::MergedChannels);
            m_runs[i]->start(QStringLiteral("qpdf"),
                             QStringList{QStringLiteral("--show-encryption")} + given[i] + QStringList{path});
        }
    }

    ShownProtection result()
    {
        ShownProtection seen;
        for (size_t i = 0; i < m_runs.size(); ++i) {
            QProcess& run = *m_runs[i];
            run.waitForFinished(-1);
            seen.shown[i] = QByteArray::number(run.exitCode()) + "\n" + run.readAll().replace(QFile::encodeName(m_path), "");
        }
        return seen;
    }

private:
    QString m_path;
    std::array<std::unique_ptr<QProcess>, 3> m_runs;
};

inline ShownProtection protectionAsShown(const QString& path)
{
    return ShowingProtection(path).result();
}

} // namespace davu::test::protected_copies
