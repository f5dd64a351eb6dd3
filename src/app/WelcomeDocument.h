#pragma once
// The welcome document, made by our own code and copied once into the
// user's Documents folder on first launch.
#include <QByteArray>
#include <QString>

namespace davu::WelcomeDocument {

inline constexpr const char* fileName = "Welcome to DavuROR.pdf";
inline constexpr const char* seededKey = "hasSeededWelcomeFile";

// The document's bytes: a short illustrated introduction, one page.
QByteArray pdfData();

// Puts the welcome document into folder once: never overwrites a file of
// that name, and sets "hasSeededWelcomeFile" only when the file is there, so
// a failed copy is tried again on the next launch.
void seed(const QString& folder);

} // namespace davu::WelcomeDocument
