/*
 * Provides a QtTest main for a class without test slots.
 */
#include <QtTest>

class TestQueueEditing : public QObject {
    Q_OBJECT
};

QTEST_MAIN(TestQueueEditing)
#include "test_queue_editing.moc"
