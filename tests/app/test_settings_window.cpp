/*
 * Runs QtTest on a class that declares no test slots.
 */
#include <QtTest>

class TestSettingsWindow : public QObject {
    Q_OBJECT
};

QTEST_MAIN(TestSettingsWindow)
#include "test_settings_window.moc"
