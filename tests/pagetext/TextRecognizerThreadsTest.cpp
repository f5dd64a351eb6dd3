// Pages are recognized in parallel by the OCR service, one engine per worker
// thread; an engine must not start threads of its own on top (on a busy
// machine that multiplies the work many times over).
#include "platform/ocr/TextRecognizer.h"

#include <QDir>
#include <QFont>
#include <QPainter>

#include <gtest/gtest.h>

#include <thread>

using namespace davu;

namespace {

int threadsInProcess()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

TEST(TextRecognizer, AnEngineRunsOnItsCallersThreadAlone)
{
    QImage scan(1700, 600, QImage::Format_RGB888);
    scan.fill(Qt::white);
    {
        QPainter p(&scan);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(60);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(100, 200), QStringLiteral("Quarterly budget review"));
        p.drawText(QPointF(100, 400), QStringLiteral("Second line of text"));
    }
    int before = 0, after = 0;
    QString text;
    // A new thread, as a pool worker is: its engine is made on it. Threads an
    // engine starts stay parked while the thread that started them lives.
    std::thread worker([&] {
        before = threadsInProcess();
        auto lines = TextRecognizer::recognize(scan, {{QStringLiteral("en-US")}, 200});
        after = threadsInProcess();
        if (lines && !lines->isEmpty())
            text = lines->first().text;
    });
    worker.join();
    EXPECT_EQ(text.trimmed(), QStringLiteral("Quarterly budget review"));
    EXPECT_EQ(after, before);
}
