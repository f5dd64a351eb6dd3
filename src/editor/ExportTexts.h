#pragma once
// The names and texts of the editor's share, copy and export commands: what
// the copies are called and what the alerts after them say.
#include <QString>

namespace davu::ExportTexts {

// The document's file name, or "Untitled.pdf" without a file.
QString shareFileName(const QString& documentPath);
// "<name> – flattened.pdf"; the name is the file's without its extension, or
// "Document" without a file.
QString flattenedFileName(const QString& documentPath);
// The file's name without its extension, or "Document" without a file: the
// name the copies are named after.
QString documentBaseName(const QString& documentPath);

// The copy-saved alert's text: the plain "same folder" text only when the
// copy went next to the document, else the folder's name.
QString copySavedMessage(const QString& documentPath, const QString& copyPath);

// A file size as the file manager writes it (decimal units), or "—" below 1 byte.
QString sizeText(qint64 bytes);
// How much smaller `after` is than `before`, in whole percent (truncated).
int percentSmaller(qint64 before, qint64 after);
// "2.4 MB → 1.1 MB (54% smaller)", and the kept-password line when kept.
QString reduceResultDetail(qint64 before, qint64 after, bool passwordKept);

} // namespace davu::ExportTexts
