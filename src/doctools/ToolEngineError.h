#pragma once
// The one error value with which a document-tool engine reports a failure.

#include "platform/core/Result.h"

#include <QString>
#include <QStringList>

namespace davu {

struct ToolEngineError {
    enum class Kind {
        message,   // a catalog text, already in the interface language
        platform,  // a file-system or write error, in the platform's own words
        cancelled, // the run was stopped; nothing is left behind
    };
    Kind kind = Kind::message;
    QString text;

    static ToolEngineError message(QString text) { return {Kind::message, std::move(text)}; }
    static ToolEngineError platform(QString text) { return {Kind::platform, std::move(text)}; }
    static ToolEngineError cancelled() { return {Kind::cancelled, QString()}; }

    // What the error alert shows: the message or the platform's description.
    QString localizedDescription() const { return text; }
    bool isCancelled() const { return kind == Kind::cancelled; }
    bool operator==(const ToolEngineError&) const = default;
};

template <typename T>
using ToolResult = Result<T, ToolEngineError>;
using ToolStatus = Status<ToolEngineError>;

inline ToolStatus toolFailure(ToolEngineError error)
{
    return ToolStatus::failure(std::move(error));
}

} // namespace davu
