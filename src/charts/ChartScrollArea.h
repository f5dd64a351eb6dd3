#pragma once

#include <QScrollArea>

namespace davu {

// A borderless scroll area that lets the sheet's surface show through and
// keeps its scroll bars thin, in the manner of overlay scrollers.
QScrollArea* makeChartScrollArea(QWidget* document, Qt::ScrollBarPolicy horizontal);

} // namespace davu
