#pragma once

// LogCapture: collects every message the program logs (qDebug to qFatal) while it lives, so a test
// can check the console lines and that nothing secret reaches them.

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

namespace corvane::test {

class LogCapture
{
public:
    LogCapture()
    {
        s_lines().clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const
    {
        QMutexLocker lock(&s_mutex());
        return s_lines();
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        QMutexLocker lock(&s_mutex());
        s_lines().append(message);
    }
    static QStringList& s_lines()
    {
        static QStringList lines;
        return lines;
    }
    static QMutex& s_mutex()
    {
        static QMutex mutex;
        return mutex;
    }

    QtMessageHandler m_previous = nullptr;
};

} // namespace corvane::test
