#pragma once
// A page that is not there yet: a symbol, a title and a short message.
#include <QWidget>

namespace davu {

class DSLabel;

class PlaceholderViewController : public QWidget {
public:
    PlaceholderViewController(const QString& symbol, const QString& titleText, const QString& message,
                              QWidget* parent = nullptr);
    QString symbol() const { return m_symbol; }
    QString titleText() const { return m_title; }
    QString message() const { return m_message; }

private:
    QString m_symbol, m_title, m_message;
};

} // namespace davu
