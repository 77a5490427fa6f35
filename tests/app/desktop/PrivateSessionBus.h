#pragma once

// A session bus of the test's own (dbus-daemon with a minimal configuration:
// no activatable services, everything allowed), so tests never reach the
// desktop of whoever runs them. Ends with the object.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace vellomar::testing {

class PrivateSessionBus {
public:
    PrivateSessionBus() : m_dir(QDir::tempPath() + QStringLiteral("/vellomar-bus-XXXXXX")) {
        const QString config = m_dir.filePath(QStringLiteral("session.conf"));
        QFile file(config);
        if (!m_dir.isValid() || !file.open(QIODevice::WriteOnly))
            return;
        file.write(QStringLiteral(
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig>\n"
                       "  <type>session</type>\n"
                       "  <listen>unix:dir=%1</listen>\n"
                       "  <auth>EXTERNAL</auth>\n"
                       "  <policy context=\"default\">\n"
                       "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                       "    <allow eavesdrop=\"true\"/>\n"
                       "    <allow own=\"*\"/>\n"
                       "  </policy>\n"
                       "</busconfig>\n")
                       .arg(QString::fromLatin1(AddressValue(m_dir.path())))
                       .toUtf8());
        file.close();
#ifdef Q_OS_LINUX
        // A test that crashes or is killed leaves no daemon behind.
        m_daemon.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address")});
        // The daemon prints its address once it listens.
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }

    ~PrivateSessionBus() {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished();
        }
    }

    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Empty when the daemon could not be started.
    QString Address() const {
        return m_address;
    }
    QString Failure() const {
        return QStringLiteral("dbus-daemon did not start: %1 %2")
            .arg(m_daemon.errorString(), QString::fromUtf8(m_daemon.readAllStandardError()));
    }

private:
    // A D-Bus address escapes every byte outside a few safe ones as %XX.
    static QByteArray AddressValue(const QString& path) {
        QByteArray escaped;
        for (const char byte : path.toUtf8()) {
            if (QByteArrayView("-_/.*").contains(byte) || (byte >= '0' && byte <= '9') ||
                (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'))
                escaped += byte;
            else
                escaped += '%' + QByteArray::number(uchar(byte), 16).rightJustified(2, '0');
        }
        return escaped;
    }

    QTemporaryDir m_dir;
    mutable QProcess m_daemon;
    QString m_address;
};

} // namespace vellomar::testing
