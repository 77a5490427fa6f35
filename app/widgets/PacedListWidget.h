#pragma once

// A list that lays out its rows only while it may paint. Laying out a list
// measures the text of a row, which costs more than the rest of a short
// file's bookkeeping in a run; while the list's painting is held back (see
// PaintPacer) a change leaves the layout owed, and the list lays out once
// before it paints again, with every change made meanwhile.

#include <QListWidget>

namespace vellomar {

class PacedListWidget : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;

    void doItemsLayout() override;
    bool LayoutOwed() const { return m_layoutOwed; }

    // Shown in the list's own area while it holds no entry: what to do.
    void SetEmptyText(const QString& text);
    QString EmptyText() const { return m_emptyText; }

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void PayOwedLayout(const QEvent* event);

    bool m_layoutOwed = false;
    QString m_emptyText;
};

} // namespace vellomar
