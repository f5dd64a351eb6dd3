/*
 * Runs edits of a document's bytes through a queue, so that they build on each other. An edit
 * starts from the bytes the last successful one left in m_latest, or from its source when there
 * are none. The result reaches the caller with the bytes before and after and the opened document.
 * The jobs share m_latest without a lock, so they must run one at a time and in order.
 */
#include "pageedit/InPageEditRunner.h"

namespace davu {

InPageEditRunner::InPageEditRunner(const QString& documentLabel)
    : m_queue(QStringLiteral("davuror.pageedit.") + documentLabel)
{
}

InPageEditRunner::~InPageEditRunner() { m_queue.waitForDone(); }

void InPageEditRunner::enqueue(QByteArray shownBytes, std::optional<QString> password, Edit edit, Finished finished)
{
    enqueue(Source([shown = std::move(shownBytes)] { return shown; }), std::move(password), std::move(edit),
            std::move(finished));
}

void InPageEditRunner::enqueue(Source source, std::optional<QString> password, Edit edit, Finished finished)
{
    using R = Result<InPageEditOutcome, InPageEditFailure>;
    // Counted when queued and taken off just before finished is called, on failure too.
    ++*m_pending;
    m_queue.async(
        &m_guard,
        [latest = m_latest, source = std::move(source), password = std::move(password), edit = std::move(edit)]() -> R {
            const QByteArray before = latest->has_value() ? **latest : source();
            Result<QByteArray, InPageEditFailure> edited = edit(before);
            if (!edited.ok())
                return R::failure(edited.error());
            // The new bytes must open before they replace latest; after a failure the next edit
            // starts from the same bytes as this one.
            auto opened = PdfDocument::openData(edited.value());
            if (!opened.ok())
                return R::failure(InPageEditFailure{InPageEditFailure::Kind::failed,
                                                    QStringLiteral("the edited file does not open")});
            PdfDocument document = opened.value();
            if (document.isLocked() && password)
                document.unlock(*password);
            *latest = edited.value();
            return R(InPageEditOutcome{before, edited.value(), document});
        },
        [pending = m_pending, finished = std::move(finished)](const R& result) {
            --*pending;
            if (finished)
                finished(result);
        });
}

void InPageEditRunner::restore(QByteArray bytes, std::optional<QString> password, Finished finished)
{
    // The edit ignores its input, so the empty source only shows up as the outcome's earlier bytes
    // when latest is unset.
    enqueue(QByteArray(), std::move(password),
            [bytes = std::move(bytes)](const QByteArray&) { return Result<QByteArray, InPageEditFailure>(bytes); },
            std::move(finished));
}

void InPageEditRunner::forgetBytes()
{
    // Queued behind the waiting edits, which can still chain; the next edit after it reads its
    // source again.
    m_queue.async([latest = m_latest] { latest->reset(); });
}

} // namespace davu
