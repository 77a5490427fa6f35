/*
 * Starts a QtTest program whose class holds no test slots.
 */
#include <QtTest>

class TestPathPickers : public QObject {
    Q_OBJECT
};

QTEST_MAIN(TestPathPickers)
#include "test_path_pickers.moc"
