/*
 * Reads and writes the system clipboard through Qt on the calling thread, then posts the result
 * through completeLater. A read takes the whole text from Qt first and cuts it afterwards, so the
 * limit bounds what is passed on.
 */
#include "shell/platform/clipboard/qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>

namespace corvane::shell {

void QtClipboard::readClipboardText(qsizetype limit, core::Completion<core::ClipboardText> done)
{
    const QMimeData* content = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!content || !content->hasText()) {
        core::completeLater<core::ClipboardText>(std::move(done),
                                                 core::Failure::error(QStringLiteral("The clipboard holds no text")));
        return;
    }
    core::ClipboardText read;
    read.text = content->text();
    // A negative limit counts as 0. With limit 5, 8 units are too large and 6 are kept.
    read.tooLarge = read.text.size() > std::max<qsizetype>(limit, 0);
    if (read.tooLarge)
        read.text.truncate(std::max<qsizetype>(limit, 0) + 1);
    core::completeLater<core::ClipboardText>(std::move(done), std::move(read));
}

void QtClipboard::writeClipboardText(const QString& text, core::Completion<void> done)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    core::completeLater<void>(std::move(done), {});
}

} // namespace corvane::shell
