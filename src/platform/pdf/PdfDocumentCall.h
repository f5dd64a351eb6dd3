#pragma once

// Internal to src/platform/pdf: what every call on a document checks first.

#include <memory>
#include <optional>
#include <vector>

#include "base/PdfDocumentState.h"
#include "base/PdfError.h"

namespace davu::detail {

// A call's hold on its documents: each one's lock is taken for as long as
// the call lives, and the call goes on only when none is null and none
// still waits for its password. Otherwise the call answers error(), the
// same texts whichever call it is, or the empty value of what it reads.
// While it lives, its thread waits for no work that may wait for one of
// its documents (the rule at PdfDocumentState::mutex).
class PdfDocumentCall {
public:
    // Whether the call reads what a document still waiting for its password
    // shows (whether it is locked or encrypted, its version, its
    // permissions, its protection) and so goes on for one.
    enum class WhileLocked { refused, allowed };

    explicit PdfDocumentCall(const std::shared_ptr<PdfDocumentState>& document,
                             WhileLocked whileLocked = WhileLocked::refused);
    explicit PdfDocumentCall(PdfDocumentState& document);
    // Several documents, locked in one order whoever asks, so that two calls
    // taking the same ones never wait on each other. A document listed twice
    // is locked once.
    explicit PdfDocumentCall(std::vector<std::shared_ptr<PdfDocumentState>> documents,
                             WhileLocked whileLocked = WhileLocked::refused);
    PdfDocumentCall(const PdfDocumentCall&) = delete;
    PdfDocumentCall& operator=(const PdfDocumentCall&) = delete;

    // True when the call may go on.
    explicit operator bool() const { return !m_error; }
    // InvalidArgument for a null document, Locked for one locked.
    const PdfError& error() const { return *m_error; }
    PdfStatus status() const { return m_error ? PdfStatus::failure(*m_error) : PdfStatus(); }
    template <typename T>
    PdfResult<T> failure() const
    {
        return PdfResult<T>::failure(*m_error);
    }
    // The texts, for a call that checks its documents its own way.
    static PdfError nullError();
    static PdfError lockedError();

private:
    void check(PdfDocumentState* document);
    WhileLocked m_whileLocked = WhileLocked::refused;
    DocLock m_lock;
    std::vector<DocLock> m_locks;
    std::optional<PdfError> m_error;
};

} // namespace davu::detail
