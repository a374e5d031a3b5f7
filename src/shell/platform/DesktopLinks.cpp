#include "shell/platform/DesktopLinks.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <utility>

namespace corvane::shell {

namespace {

// Runs `opener address` and completes once: on its exit (status 0 opened it), on a failure to
// start it, or as opened after the grace period. The process object lives until the opener exits
// (or the program ends).
void runOpener(const QString& opener, const QUrl& address, core::Completion<void> done)
{
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({ address.toString(QUrl::FullyEncoded) });
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    auto pending = std::make_shared<core::Completion<void>>(std::move(done));
    const auto complete = [pending](core::Outcome<void> outcome) {
        if (core::Completion<void> once = std::exchange(*pending, nullptr))
            core::completeLater(std::move(once), std::move(outcome));
    };
    QObject::connect(
        process, &QProcess::finished, process, [process, complete](int exitCode, QProcess::ExitStatus exitStatus) {
            if (exitStatus != QProcess::NormalExit)
                complete(
                    core::Failure::error(QStringLiteral("The system could not open the address (the opener crashed)")));
            else if (exitCode != 0)
                complete(core::Failure::error(
                    QStringLiteral("The system could not open the address (the opener ended with status %1)")
                        .arg(exitCode)));
            else
                complete({});
            process->deleteLater();
        });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, complete](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        complete(
            core::Failure::error(QStringLiteral("The system could not open the address (the opener did not start)")));
        process->deleteLater();
    });
    QTimer::singleShot(DesktopLinks::OPENER_GRACE_MS, process, [complete] { complete({}); });
    process->start();
}

} // namespace

QString DesktopLinks::systemOpener()
{
#if defined(Q_OS_LINUX)
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
#else
    return {};
#endif
}

DesktopLinks::DesktopLinks(const QString& scopePattern, QString opener)
    : m_scope(QRegularExpression::anchoredPattern(scopePattern))
    , m_opener(std::move(opener))
{
}

bool DesktopLinks::inScope(const QString& url) const
{
    return m_scope.isValid() && m_scope.match(url).hasMatch();
}

void DesktopLinks::openUrl(const QString& url, core::Completion<void> done)
{
    core::Outcome<void> outcome;
    if (!inScope(url)) {
        outcome = core::Failure::error(QStringLiteral("The address is outside the program's link scope"));
    } else {
        const QUrl address(url, QUrl::StrictMode);
        if (address.isValid() && !m_opener.isEmpty()) {
            runOpener(m_opener, address, std::move(done));
            return;
        }
        if (!address.isValid() || !QDesktopServices::openUrl(address))
            outcome = core::Failure::error(QStringLiteral("The system could not open the address"));
    }
    core::completeLater(std::move(done), std::move(outcome));
}

} // namespace corvane::shell
