#pragma once

// A small window showing the encoder's console output live, in place of the
// console window the encoder would have on its own.

#include <QStringDecoder>
#include <QWidget>
#include <string_view>

class QPlainTextEdit;

namespace vellomar {

class TEncoderOutputWindow : public QWidget {
    Q_OBJECT
public:
    explicit TEncoderOutputWindow(QWidget* parent = nullptr);

    void Clear();
    // Output bytes as they arrive (UTF-8, may split a character); a lone
    // carriage return starts the line over, as a console shows progress lines.
    void Append(std::string_view chunk);
    QString Text() const { return m_text; }

private:
    QPlainTextEdit* m_view;
    QStringDecoder m_decoder;
    QString m_text;
    bool m_pendingReturn = false;
};

} // namespace vellomar
