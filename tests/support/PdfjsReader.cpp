#include "PdfjsReader.h"

#include "ExternalToolsFinder.h"

#include <QProcess>

namespace davu::test {

namespace {

PdfjsReader*& innermost()
{
    static PdfjsReader* reader = nullptr;
    return reader;
}

} // namespace

PdfjsReader::PdfjsReader() : m_outer(innermost())
{
    innermost() = this;
}

PdfjsReader::~PdfjsReader()
{
    innermost() = m_outer;
    if (m_process) {
        // Its input ends: it answers what it was asked and exits.
        m_process->closeWriteChannel();
        m_process->waitForFinished(-1);
    }
}

PdfjsReader* PdfjsReader::current()
{
    return innermost();
}

QByteArray PdfjsReader::read(const QString& folder, const QString& path, QByteArray* errors)
{
    if (m_process && m_folder != folder) {
        m_process->closeWriteChannel();
        m_process->waitForFinished(-1);
        m_process.reset();
    }
    if (!m_process) {
        m_folder = folder;
        m_process = std::make_unique<QProcess>();
        m_process->start(findTool(QStringLiteral("node")), {folder + QStringLiteral("/page-texts.mjs")});
        m_process->waitForStarted(-1);
    }
    QProcess& node = *m_process;
    node.write(path.toUtf8() + '\n');
    // One line per file; pdf.js's notes, on its error channel, are kept
    // for the file they came with.
    while (!node.canReadLine() && node.state() != QProcess::NotRunning)
        node.waitForReadyRead(-1);
    const QByteArray notes = node.readAllStandardError();
    if (errors)
        *errors = notes;
    if (!node.canReadLine()) {
        // Ended without an answer: pdf.js does not work here. The next
        // question starts it again.
        if (errors)
            *errors += node.readAllStandardError();
        m_process.reset();
        return {};
    }
    return node.readLine().trimmed();
}

} // namespace davu::test
