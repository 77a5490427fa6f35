#include "QueueKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace vellomar {

namespace {

// Runs `action` for one key with exactly the given modifiers (the numeric
// keypad's keys count as the main ones) instead of the list's own handling.
class KeyActionFilter final : public QObject {
public:
    KeyActionFilter(QWidget* list, int key, Qt::KeyboardModifiers modifiers, std::function<void()> action)
        : QObject(list), m_key(key), m_modifiers(modifiers), m_action(std::move(action)) {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != m_key || (key->modifiers() & ~Qt::KeypadModifier) != m_modifiers)
            return false;
        m_action();
        return true;
    }

private:
    int m_key;
    Qt::KeyboardModifiers m_modifiers;
    std::function<void()> m_action;
};

} // namespace

void OnDeleteKey(QWidget* list, std::function<void()> remove) {
    new KeyActionFilter(list, Qt::Key_Delete, Qt::NoModifier, std::move(remove));
}

void OnCtrlArrows(QWidget* list, std::function<void()> up, std::function<void()> down) {
    new KeyActionFilter(list, Qt::Key_Up, Qt::ControlModifier, std::move(up));
    new KeyActionFilter(list, Qt::Key_Down, Qt::ControlModifier, std::move(down));
}

} // namespace vellomar
