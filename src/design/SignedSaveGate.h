#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace davu {

// What the editor needs to protect a digitally signed file from being
// overwritten by a save (detection itself: isDigitallySigned in pdfedit).
class SignedSaveGate {
public:
    // Where an open document stands; the editor keeps one.
    enum class State { unsigned_, undecided, allowed };

    // The answers of askDecision.
    static constexpr int decisionSaveCopy = 0;
    static constexpr int decisionSaveAnyway = 1;
    static constexpr int decisionDiscard = 2;
    static constexpr int decisionCancel = 3;

    // Asks, in a modal alert on `parent`'s window, whether to save a copy,
    // save anyway, not save (only offered when allowDiscard) or cancel.
    static int askDecision(bool allowDiscard, QWidget* parent = nullptr);

    // A modal save dialog for PDF files, opened in the document's folder with
    // the first free copy name filled in; none when the user cancels.
    static std::optional<QString> chooseCopyURL(const QString& documentPath, QWidget* parent = nullptr);

    SignedSaveGate() = delete;
};

} // namespace davu
