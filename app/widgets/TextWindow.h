#pragma once

// A plain window showing a text that can be read, selected and copied but not
// changed; the encoder's help text is shown in one.

#include <QString>
#include <QWidget>

class QPlainTextEdit;

namespace vellomar {

class TextWindow : public QWidget {
    Q_OBJECT
public:
    explicit TextWindow(QWidget* parent = nullptr);

    void SetText(const QString& title, const QString& text);
    QString Text() const;

private:
    QPlainTextEdit* m_view;
};

} // namespace vellomar
