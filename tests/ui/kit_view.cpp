#include "kit_view.h"

#include "app/common_ui/kit_setup.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlContext>
#include <QTest>

#include <algorithm>

namespace orlix::test {

namespace {

QMutex recorderMutex;
QStringList recorded;
int recorderDepth = 0;
QtMessageHandler previousHandler = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        const QMutexLocker lock(&recorderMutex);
        recorded << (QString::fromLatin1(context.category ? context.category : "default") + QStringLiteral(": ") +
                     message);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

WarningRecorder::WarningRecorder()
{
    const QMutexLocker lock(&recorderMutex);
    if (recorderDepth++ == 0) {
        recorded.clear();
        previousHandler = qInstallMessageHandler(recordMessage);
    }
}

WarningRecorder::~WarningRecorder()
{
    const QMutexLocker lock(&recorderMutex);
    if (--recorderDepth == 0)
        qInstallMessageHandler(previousHandler);
}

QStringList WarningRecorder::warnings() const
{
    const QMutexLocker lock(&recorderMutex);
    return recorded;
}

void WarningRecorder::clear()
{
    const QMutexLocker lock(&recorderMutex);
    recorded.clear();
}

KitView::KitView(int width, int height)
    : window_(std::make_unique<QQuickWindow>()), engine_(std::make_unique<QQmlEngine>()),
      texts_(std::make_unique<LocalizedTexts>())
{
    // Items publish themselves to screen readers only while accessibility is
    // on; the views' tests read what they publish.
    QAccessible::setActive(true);
    kit::installKit(*engine_);
    texts_->exposeTo(*engine_);
    window_->resize(width, height);
    window_->setColor(QColor::fromRgba(0xFF1A1D34));
}

KitView::~KitView()
{
    delete root_.data();
    window_.reset();
    engine_.reset();
}

QQuickItem *KitView::load(const QString &qml)
{
    QQmlComponent component(engine_.get());
    component.setData(qml.toUtf8(), QUrl(QStringLiteral("qrc:/kit_test/Scene.qml")));
    // In the window before it completes, as the root view does: a popup
    // opened while the scene completes needs the window.
    QObject *object = component.beginCreate(engine_->rootContext());
    root_ = qobject_cast<QQuickItem *>(object);
    if (root_)
        root_->setParentItem(window_->contentItem());
    if (object)
        component.completeCreate();
    if (!root_) {
        errors_ = component.errorString();
        delete object;
        return nullptr;
    }
    if (root_->width() <= 0)
        root_->setWidth(window_->width());
    if (root_->height() <= 0)
        root_->setHeight(window_->height());
    window_->show();
    settle();
    return root_;
}

namespace {

// Views made by Repeaters and Loaders are not QObject children of the item
// that shows them; they are found through the item tree.
QQuickItem *findItem(QQuickItem *item, const QString &objectName)
{
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

} // namespace

QQuickItem *KitView::find(const QString &objectName) const
{
    if (!root_)
        return nullptr;
    if (QQuickItem *found = findItem(root_, objectName))
        return found;
    // Popups live in the window's overlay.
    return findItem(window_->contentItem(), objectName);
}

void KitView::click(QQuickItem *item, QPointF at)
{
    if (!item)
        return;
    const QPointF local = at.x() < 0 ? QPointF(item->width() / 2, item->height() / 2) : at;
    const QPoint scene = item->mapToScene(local).toPoint();
    QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::NoModifier, scene);
    settle();
}

void KitView::hover(QQuickItem *item)
{
    if (!item)
        return;
    const QPoint scene = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseMove(window_.get(), scene);
    settle();
}

namespace {

// Pictures loaded off the GUI thread (flags) that have not arrived yet.
bool imagesLoading(QQuickItem *item)
{
    // QQuickImageBase::Loading
    constexpr int loading = 2;
    if (item->inherits("QQuickImageBase") && item->property("status").toInt() == loading)
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.begin(), children.end(), imagesLoading);
}

} // namespace

void KitView::settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (ms > 0)
            QTest::qWait(5);
    } while (timer.elapsed() < ms);
    while (imagesLoading(window_->contentItem()) && timer.elapsed() < ms + 5000)
        QTest::qWait(2);
    // Items a Loader let go are deleted later; finish that before drawing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QImage KitView::grab()
{
    settle();
    return window_->grabWindow();
}

} // namespace orlix::test
