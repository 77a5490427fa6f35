/*
 * Builds a QtTest program around a class without test slots.
 */
#include <QtTest>

class TestOptionRules : public QObject {
    Q_OBJECT
};

QTEST_MAIN(TestOptionRules)
#include "test_option_rules.moc"
