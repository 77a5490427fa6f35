#pragma once

// Two stacked arrow buttons; the upper one emits up(), the lower one down().

#include <QWidget>

class QToolButton;

namespace vellomar {

class TSpinButton : public QWidget {
    Q_OBJECT
public:
    explicit TSpinButton(QWidget* parent = nullptr);

    QToolButton* UpButton() const { return m_up; }
    QToolButton* DownButton() const { return m_down; }

signals:
    void up();
    void down();

private:
    QToolButton* m_up;
    QToolButton* m_down;
};

} // namespace vellomar
