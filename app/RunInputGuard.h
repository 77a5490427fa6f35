#pragma once

// While the encoder runs, the window keeps painting but takes no input.
// Input is dropped rather than held back: a click on the start button
// during a run must not start a second run once the first has ended.
// The encoder's output window stays usable, so its text can be scrolled,
// and so does a modal box shown meanwhile (the question asked on closing).

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <QWindow>

namespace vellomar {

class RunInputGuard final : public QObject {
public:
    explicit RunInputGuard(const QWidget* stillUsable) : m_stillUsable(stillUsable) {
        qApp->installEventFilter(this);
    }
    ~RunInputGuard() override { qApp->removeEventFilter(this); }
    RunInputGuard(const RunInputGuard&) = delete;
    RunInputGuard& operator=(const RunInputGuard&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!IsUserInput(event->type()))
            return false;
        const QWidget* widget = WidgetOf(watched);
        return !(Within(widget, m_stillUsable) || Within(widget, QApplication::activeModalWidget()));
    }

private:
    // Real input reaches a top-level window before its widgets.
    static const QWidget* WidgetOf(const QObject* watched) {
        if (const auto* widget = qobject_cast<const QWidget*>(watched))
            return widget;
        if (const auto* window = qobject_cast<const QWindow*>(watched)) {
            for (const QWidget* topLevel : QApplication::topLevelWidgets())
                if (topLevel->windowHandle() == window)
                    return topLevel;
        }
        return nullptr;
    }

    static bool Within(const QWidget* widget, const QWidget* usable) {
        return widget && usable && (widget == usable || usable->isAncestorOf(widget));
    }

    static bool IsUserInput(QEvent::Type type) {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }

    const QWidget* m_stillUsable;
};

} // namespace vellomar
