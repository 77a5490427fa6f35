#pragma once

// Tests and benchmarks reach the window's controls by their object names,
// the control names the window is described with, never through its form
// class: the form stays private to the window.

#include <QByteArray>
#include <QString>
#include <QtWidgets> // the control classes, as the form's own header would bring them

template <typename T> T* Control(const QWidget& form, const char* name) {
    T* control = form.findChild<T*>(QString::fromLatin1(name));
    if (!control)
        qFatal("The window has no %s named %s", T::staticMetaObject.className(), name);
    return control;
}
