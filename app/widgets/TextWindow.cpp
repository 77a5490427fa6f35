/*
 * Wraps one read-only text view that fills the window; SetText replaces title and content
 * together, and the view is the only store of the text.
 */
#include "TextWindow.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace vellomar {

// Qt::Window gives it a window of its own even with a parent, which still deletes it.
TextWindow::TextWindow(QWidget* parent) : QWidget(parent, Qt::Window), m_view(new QPlainTextEdit(this)) {
    m_view->setObjectName(QStringLiteral("TextView"));
    m_view->setReadOnly(true);
    // Help texts line their columns up with blanks.
    m_view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    resize(720, 520);
}

void TextWindow::SetText(const QString& title, const QString& text) {
    setWindowTitle(title);
    m_view->setPlainText(text);
}

QString TextWindow::Text() const {
    return m_view->toPlainText();
}

} // namespace vellomar
