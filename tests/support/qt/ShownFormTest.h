#pragma once

// The fixture of the window's tests: a main window on its own settings file
// in a fresh temporary folder (no file there: all defaults), boxes and
// dialogs answered by FakeUserDialogs. Test classes derive from it and call
// CreateForm/ShowForm from their init() and DestroyForm from cleanup().

#include "FakeUserDialogs.h"
#include "FormControls.h"
#include "TFormMain.h"

#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace vellomar::testing {

class ShownFormTest : public QObject {
protected:
    // A new window, not shown yet: its settings load once it is.
    bool CreateForm() {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid())
            return false;
        m_dialogs = std::make_unique<FakeUserDialogs>();
        m_form = std::make_unique<TFormMain>(m_dialogs.get());
        // Never the file beside the test executable.
        m_form->SetSettingsFilePath(SettingsPath());
        return true;
    }

    // Shown and past its activation: values set by a test must come after the load.
    bool ShowForm() {
        m_form->show();
        return QTest::qWaitForWindowExposed(m_form.get()) &&
               QTest::qWaitFor([this] { return m_form->Activated(); }, 5000);
    }

    // The window shown, a failed show noted as the test's failure.
    TFormMain& ShownForm() {
        QTest::qVerify(ShowForm(), "ShowForm()", "", __FILE__, __LINE__);
        return *m_form;
    }

    void DestroyForm() {
        m_form.reset();
        m_dialogs.reset();
        m_dir.reset();
    }

    QString SettingsPath() const { return m_dir->filePath(QStringLiteral("SETTINGS.INI")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeUserDialogs> m_dialogs;
    std::unique_ptr<TFormMain> m_form;
};

} // namespace vellomar::testing
