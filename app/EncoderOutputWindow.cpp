/*
 * Shows a growing text in a read-only view. Append() decodes each chunk, applies its carriage
 * returns to m_text and hands the whole text to the view. The decoder's state and m_pendingReturn
 * carry over to the next chunk, and Clear() resets both along with the text.
 */
#include "EncoderOutputWindow.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vellomar {

TEncoderOutputWindow::TEncoderOutputWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), m_view(new QPlainTextEdit(this)), m_decoder(QStringDecoder::Utf8) {
    setObjectName(QStringLiteral("EncoderOutputWindow"));
    setWindowTitle(QStringLiteral("LAME"));
    m_view->setObjectName(QStringLiteral("EncoderOutputText"));
    m_view->setReadOnly(true);
    m_view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    resize(640, 320);
}

void TEncoderOutputWindow::Clear() {
    m_decoder.resetState();
    m_text.clear();
    m_pendingReturn = false;
    m_view->clear();
}

void TEncoderOutputWindow::Append(std::string_view chunk) {
    const QString decoded = m_decoder.decode(QByteArrayView(chunk.data(), qsizetype(chunk.size())));
    for (const QChar c : decoded) {
        if (c == u'\r') {
            m_pendingReturn = true;
            continue;
        }
        // The cut waits for the character after the return: "10%\r20%" ends as "20%", while "\r\n"
        // keeps its line. With no newline yet, lastIndexOf() gives -1 and the whole text is cut.
        if (m_pendingReturn && c != u'\n')
            m_text.truncate(m_text.lastIndexOf(u'\n') + 1);
        m_pendingReturn = false;
        m_text.append(c);
    }
    m_view->setPlainText(m_text);
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
}

} // namespace vellomar
