#pragma once

// While the encoder runs, the window keeps painting but takes no input.
// Input is dropped rather than held back: a click on the start button
// during a run must not start a second run once the first has ended.
// The encoder's output window stays usable, so its text can be scrolled,
// and so does a modal box shown meanwhile (the question asked on closing).
// The stop control takes its clicks, and Esc in the stop control's window
// or in the output window (which takes the focus when it opens) asks for
// the stop as well.

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>
#include <QWindow>
#include <functional>

namespace vellomar {

class RunInputGuard final : public QObject {
public:
    explicit RunInputGuard(const QWidget* stillUsable, const QWidget* stopControl = nullptr,
                           std::function<void()> onStop = {})
        : m_stillUsable(stillUsable), m_stopControl(stopControl), m_onStop(std::move(onStop)) {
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
        const QWidget* modal = QApplication::activeModalWidget();
        if (Within(widget, modal))
            return false;
        const bool inStopWindow = m_stopControl && widget && widget->window() == m_stopControl->window();
        const bool inUsable = Within(widget, m_stillUsable);
        if (!modal && (inStopWindow || inUsable) && IsEscape(event)) {
            if (m_onStop)
                m_onStop();
            return true;
        }
        if (inUsable)
            return false;
        if (inStopWindow && !modal) {
            if (IsMouseButton(event->type()) && Within(Target(widget, event), m_stopControl))
                return false;
        }
        return true;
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

    static bool IsEscape(QEvent* event) {
        return event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    }

    static bool IsMouseButton(QEvent::Type type) {
        return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
               type == QEvent::MouseButtonDblClick;
    }

    // Input at a top-level window is meant for the child under the pointer.
    static const QWidget* Target(const QWidget* widget, QEvent* event) {
        if (!widget->isWindow())
            return widget;
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QWidget* child = widget->childAt(at);
        return child ? child : widget;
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
    const QWidget* m_stopControl;
    std::function<void()> m_onStop;
};

} // namespace vellomar
