#include "platform/linux/device_info/linux_device_info.h"

#include <QFile>
#include <QFuture>
#include <QSysInfo>

namespace orlix::platform {

namespace {

// A product name is a short line; anything longer is not one.
constexpr qint64 kMaxProductNameBytes = 256;

QString productName(const QString &file)
{
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = source.read(kMaxProductNameBytes + 1);
    if (bytes.size() > kMaxProductNameBytes)
        return {};
    QString name = QString::fromUtf8(bytes).trimmed();
    // Printable text only: the name goes into a report as it is.
    for (const QChar c : name) {
        if (!c.isPrint())
            return {};
    }
    return name;
}

} // namespace

LinuxDeviceInfo::LinuxDeviceInfo(QString dmiProductFile) : dmiProductFile_(std::move(dmiProductFile)) {}

QFuture<DeviceDescription> LinuxDeviceInfo::read()
{
    DeviceDescription description;
    description.model = productName(dmiProductFile_);
    if (description.model.isEmpty())
        description.model = QSysInfo::currentCpuArchitecture();
    description.os = QSysInfo::prettyProductName();
    return QtFuture::makeReadyFuture(description);
}

} // namespace orlix::platform
