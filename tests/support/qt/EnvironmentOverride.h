#pragma once

// Sets or clears an environment variable for the life of the object, and
// puts back what was there before.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace vellomar::testing {

class EnvironmentOverride {
public:
    // A null value clears the variable.
    EnvironmentOverride(const char* name, const char* value) : m_name(name), m_old(qgetenv(name)) {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    EnvironmentOverride(const char* name, const QString& value)
        : EnvironmentOverride(name, value.toLocal8Bit().constData()) {}
    ~EnvironmentOverride() {
        if (m_old.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, m_old);
    }
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    const char* m_name;
    QByteArray m_old;
};

} // namespace vellomar::testing
