#pragma once
// pdf.js reading many files in one process. Starting Node.js and loading
// pdf.js takes longer than reading a small file, and a table of damaged
// files asks about dozens: while a reader lives, pdfjsPages()
// (support/ExternalTools.h) asks it rather than starting pdf.js for each
// file. A test holds one for the table it runs.
#include <QByteArray>
#include <QString>

#include <memory>

class QProcess;

namespace davu::test {

class PdfjsReader {
public:
    PdfjsReader();
    ~PdfjsReader();
    PdfjsReader(const PdfjsReader&) = delete;
    PdfjsReader& operator=(const PdfjsReader&) = delete;

    // The reader pdfjsPages() asks now; none outside every reader's life.
    static PdfjsReader* current();

    // What pdf.js answers for the file at `path` from the reader in
    // `folder` (laid out as tools/pdfjs): the pages as JSON, "null" for a
    // file it cannot open; an empty array of bytes when that reader does
    // not work, its messages in `errors`. The process starts at the first
    // question and reads every later one.
    QByteArray read(const QString& folder, const QString& path, QByteArray* errors);

private:
    std::unique_ptr<QProcess> m_process;
    QString m_folder;
    PdfjsReader* m_outer;
};

} // namespace davu::test
