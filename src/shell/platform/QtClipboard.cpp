#include "shell/platform/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace corvane::shell {

namespace {

template <typename T> void completeLater(core::Completion<T> done, core::Outcome<T> outcome)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [done = std::move(done), outcome = std::move(outcome)] { done(outcome); },
        Qt::QueuedConnection);
}

} // namespace

void QtClipboard::readClipboardText(core::Completion<QString> done)
{
    const QMimeData* content = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (content && content->hasText())
        completeLater<QString>(std::move(done), content->text());
    else
        completeLater<QString>(std::move(done), core::Failure::error(QStringLiteral("The clipboard holds no text")));
}

void QtClipboard::writeClipboardText(const QString& text, core::Completion<void> done)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    completeLater<void>(std::move(done), {});
}

} // namespace corvane::shell
