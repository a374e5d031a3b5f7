#include "support/PageHarness.h"

#include "ui/PageEngine.h"
#include "ui/assets/Assets.h"

#include <QGuiApplication>
#include <QQmlError>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>

Q_IMPORT_QML_PLUGIN(CorvanePlugin)

namespace corvane::test {

namespace {

// A guard against an animation that never ends, not a measure of speed.
constexpr int ENTRANCE_LIMIT_MS = 10000;

// Whether an item of a window still enters: its entrance (or another animation an item holds, such
// as a colour change) runs. Endless animations are not held that way, so they never count.
bool entering()
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* quickWindow = qobject_cast<QQuickWindow*>(window);
        if (!quickWindow)
            continue;
        QList<QQuickItem*> pending { quickWindow->contentItem() };
        while (!pending.isEmpty()) {
            QQuickItem* item = pending.takeFirst();
            for (const QObject* held : item->children()) {
                const QObject* animation = qvariant_cast<QObject*>(held->property("animation"));
                if (animation && animation->property("running").toBool())
                    return true;
            }
            pending.append(item->childItems());
        }
    }
    return false;
}

} // namespace

PageHarness::PageHarness(const QUrl& cloudOrigin)
    : cloud(cloudOrigin, network)
{
    clipboard.content = QString();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    ui::registerFonts();
    m_errorLog = ui::preparePageEngine(m_engine);
    m_view = std::make_unique<QQuickView>(&m_engine, nullptr);
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(420, 720);
    ui::connectNotificationActions(controller, models);
}

PageHarness::~PageHarness()
{
    m_view.reset();
}

void PageHarness::becomeRunning()
{
    state.setFirstRun(false);
    state.setLoading(false);
}

bool PageHarness::load()
{
    m_view->setInitialProperties({ { QStringLiteral("controller"), QVariant::fromValue<QObject*>(&controller) },
                                   { QStringLiteral("models"), QVariant::fromValue<QObject*>(&models) },
                                   { QStringLiteral("errorLog"), QVariant::fromValue<QObject*>(m_errorLog) } });
    m_view->setSource(ui::ROOT_URL);
    if (m_view->status() != QQuickView::Ready) {
        for (const QQmlError& error : m_view->errors())
            qWarning().noquote() << error.toString();
        return false;
    }
    m_view->show();
    return QTest::qWaitForWindowExposed(m_view.get());
}

QQuickItem* PageHarness::root() const
{
    return m_view->rootObject();
}

QList<QQuickItem*> PageHarness::findAll(const QString& objectName) const
{
    // The visual tree, not the object tree: a Repeater's items are not its QObject children.
    QList<QQuickItem*> found;
    QList<QQuickItem*> pending { root() };
    while (!pending.isEmpty()) {
        QQuickItem* item = pending.takeFirst();
        if (!item->isVisible())
            continue;
        if (item->objectName() == objectName)
            found.append(item);
        pending.append(item->childItems());
    }
    return found;
}

QQuickItem* PageHarness::find(const QString& objectName) const
{
    const QList<QQuickItem*> items = findAll(objectName);
    return items.isEmpty() ? nullptr : items.first();
}

QString PageHarness::textOf(const QString& objectName) const
{
    QQuickItem* item = find(objectName);
    return item ? item->property("text").toString() : QString();
}

void PageHarness::scrollIntoView(QQuickItem* item)
{
    // The nearest scrolling area (a Flickable) moves so that the item's middle is in the window.
    for (QQuickItem* area = item->parentItem(); area; area = area->parentItem()) {
        if (!area->property("contentY").isValid() || !area->property("contentHeight").isValid())
            continue;
        const QPointF inArea = item->mapToItem(area, QPointF(item->width() / 2, item->height() / 2));
        if (inArea.y() >= 0 && inArea.y() <= area->height())
            return;
        const qreal contentY = area->property("contentY").toReal() + inArea.y() - area->height() / 2;
        const qreal maxY = std::max<qreal>(0, area->property("contentHeight").toReal() - area->height());
        area->setProperty("contentY", std::clamp<qreal>(contentY, 0, maxY));
        return;
    }
}

void PageHarness::click(QQuickItem* item)
{
    scrollIntoView(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(item->window(), Qt::LeftButton, {}, centre.toPoint());
}

void PageHarness::settle()
{
    // What the last change queued (a page, a model's answer) is made first, then its blocks enter.
    QCoreApplication::processEvents();
    if (!QTest::qWaitFor([] { return !entering(); }, ENTRANCE_LIMIT_MS))
        qWarning("The page's blocks still enter after %d ms", ENTRANCE_LIMIT_MS);
}

} // namespace corvane::test
