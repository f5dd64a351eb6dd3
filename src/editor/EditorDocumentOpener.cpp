#include "editor/EditorDocumentOpener.h"

#include "doctools/RepairProbe.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "strings/Strings.h"

#include <QFileInfo>

namespace davu {

Result<EditorDocumentOpener::Opened, EditorDocumentOpener::Failure> EditorDocumentOpener::open(const QString& path) const
{
    using R = Result<Opened, Failure>;
    const std::optional<FileStamp> file = FileStamp::of(path);
    PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    // A file MuPDF "repairs" into no pages at all (text named .pdf, a
    // truncated download) is as unreadable as one it refuses.
    if (!opened.ok() || (!opened.value().isLocked() && opened.value().pageCount() < 1)) {
        davuLog("[Editor]", "Cannot open %s", qPrintable(QFileInfo(path).fileName()));
        if (showUnopenable) {
            // What Repair would recover is read from the whole file: off the
            // UI thread, the message once it is known.
            Dispatch::async([path] { return pagesRepairRecovers(path); },
                            [show = showUnopenable, path](int pages) { show(path, pages); });
        } else if (showError) {
            showError(Strings::toolsErrCannotOpen());
        }
        return R::failure(Failure::unreadable);
    }
    PdfDocument document = opened.value();
    if (!document.isLocked())
        return Opened{document, std::nullopt, file};
    QString message = Strings::passwordOpenMsg();
    while (askPassword) {
        const std::optional<QString> typed = askPassword(message);
        if (!typed)
            break;
        if (document.unlock(*typed)) {
            if (document.pageCount() < 1) {
                if (showError)
                    showError(Strings::toolsErrCannotOpen());
                return R::failure(Failure::unreadable);
            }
            return Opened{document, *typed, file};
        }
        message = Strings::passwordWrongMsg();
    }
    return R::failure(Failure::cancelled);
}

} // namespace davu
