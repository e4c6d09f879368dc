#include "live_objects.h"

#include <QMutex>
#include <QObject>
#include <QSet>

#include <atomic>

// Qt's table of tool hooks (exported by QtCore, declared only in its private
// headers, which are not installed here). Its layout is fixed by the version
// number in its first entry: 0 version, 1 size, 2 Qt version, 3 "a QObject
// was made", 4 "a QObject goes".
QT_BEGIN_NAMESPACE
extern quintptr Q_CORE_EXPORT qtHookData[];
QT_END_NAMESPACE

namespace orlix::bench {

namespace {

constexpr int kVersion = 0;
constexpr int kSize = 1;
constexpr int kAddObject = 3;
constexpr int kRemoveObject = 4;

std::atomic<qint64> live{0};
std::atomic<bool> remembering{false};
QBasicMutex rememberedMutex;
QSet<QObject *> *rememberedObjects = nullptr;

// Called from QObject's constructor and destructor on any thread: the object
// is not a whole one then, so only its address is kept.
void added(QObject *object)
{
    live.fetch_add(1, std::memory_order_relaxed);
    if (remembering.load(std::memory_order_relaxed)) {
        const QMutexLocker lock(&rememberedMutex);
        rememberedObjects->insert(object);
    }
}

void removed(QObject *object)
{
    live.fetch_sub(1, std::memory_order_relaxed);
    if (remembering.load(std::memory_order_relaxed)) {
        const QMutexLocker lock(&rememberedMutex);
        rememberedObjects->remove(object);
    }
}

} // namespace

bool LiveObjects::install()
{
    if (qtHookData[kVersion] < 1 || qtHookData[kSize] <= quintptr(kRemoveObject) || qtHookData[kAddObject] ||
        qtHookData[kRemoveObject])
        return false;
    qtHookData[kAddObject] = reinterpret_cast<quintptr>(&added);
    qtHookData[kRemoveObject] = reinterpret_cast<quintptr>(&removed);
    return true;
}

qint64 LiveObjects::count()
{
    return live.load();
}

void LiveObjects::remember()
{
    const QMutexLocker lock(&rememberedMutex);
    if (!rememberedObjects)
        rememberedObjects = new QSet<QObject *>; // lives as long as the hooks
    rememberedObjects->clear();
    remembering = true;
}

QMap<QString, int> LiveObjects::remembered()
{
    QMap<QString, int> byClass;
    const QMutexLocker lock(&rememberedMutex);
    if (!rememberedObjects)
        return byClass;
    for (QObject *object : std::as_const(*rememberedObjects))
        ++byClass[QString::fromLatin1(object->metaObject()->className())];
    return byClass;
}

} // namespace orlix::bench
