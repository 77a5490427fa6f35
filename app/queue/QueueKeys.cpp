#include "QueueKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace vellomar {

namespace {

class CtrlArrowFilter final : public QObject {
public:
    CtrlArrowFilter(QWidget* list, std::function<void()> up, std::function<void()> down)
        : QObject(list), m_up(std::move(up)), m_down(std::move(down)) {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        // The arrows of the numeric keypad count too.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
            return false;
        if (key->key() == Qt::Key_Up) {
            m_up();
            return true;
        }
        if (key->key() == Qt::Key_Down) {
            m_down();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_up;
    std::function<void()> m_down;
};

class DeleteKeyFilter final : public QObject {
public:
    DeleteKeyFilter(QWidget* list, std::function<void()> remove)
        : QObject(list), m_remove(std::move(remove)) {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Delete || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        m_remove();
        return true;
    }

private:
    std::function<void()> m_remove;
};

} // namespace

void OnDeleteKey(QWidget* list, std::function<void()> remove) {
    new DeleteKeyFilter(list, std::move(remove));
}

void OnCtrlArrows(QWidget* list, std::function<void()> up, std::function<void()> down) {
    new CtrlArrowFilter(list, std::move(up), std::move(down));
}

} // namespace vellomar
