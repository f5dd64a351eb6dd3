/*
 * Wraps a widget in a frameless scroll area with transparent backgrounds and scroll bars 6 pixels
 * thick.
 */
#include "charts/ChartScrollArea.h"

#include <QScrollBar>

namespace davu {

QScrollArea* makeChartScrollArea(QWidget* document, Qt::ScrollBarPolicy horizontal)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(horizontal);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    // Area, viewport and document can each paint a background of their own, so one left opaque
    // would hide what lies behind.
    for (QWidget* w : {static_cast<QWidget*>(scroll), scroll->viewport(), document}) {
        w->setAutoFillBackground(false);
        w->setAttribute(Qt::WA_TranslucentBackground);
        QPalette palette = w->palette();
        // setWidget turns the document's background filling on again, so the transparent palette
        // is what keeps it clear.
        palette.setColor(QPalette::Window, Qt::transparent);
        palette.setColor(QPalette::Base, Qt::transparent);
        w->setPalette(palette);
    }
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; }"
        "QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
        "QScrollBar:horizontal { height: 6px; background: transparent; margin: 0; }"
        "QScrollBar::handle { background: rgba(128, 128, 128, 0.45); border-radius: 3px; min-height: 24px; min-width: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));
    // The scroll area takes ownership of the document; the caller owns the returned area, which
    // has no parent yet.
    scroll->setWidget(document);
    return scroll;
}

} // namespace davu
