#include "shell/platform/clipboard/qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace corvane::shell {

void QtClipboard::readClipboardText(core::Completion<QString> done)
{
    const QMimeData* content = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (content && content->hasText())
        core::completeLater<QString>(std::move(done), content->text());
    else
        core::completeLater<QString>(std::move(done),
                                     core::Failure::error(QStringLiteral("The clipboard holds no text")));
}

void QtClipboard::writeClipboardText(const QString& text, core::Completion<void> done)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    core::completeLater<void>(std::move(done), {});
}

} // namespace corvane::shell
