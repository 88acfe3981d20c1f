/*
 * Enforces one running program per user with a lock file taken without waiting; a later start that
 * fails Acquire calls ActivateRunning to ask the holder forward over the message bus.
 */
#include "app/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

namespace t47 {

QString SingleInstance::DefaultLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime folder the lock goes in the temp folder.
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("T-47 Mechanical keyboard.lock"));
}

SingleInstance::SingleInstance(const QString& lockPath)
    : lock_(std::make_unique<QLockFile>(lockPath.isEmpty() ? DefaultLockPath() : lockPath))
{
    lock_->setStaleLockTime(0);  // only a dead owner makes a lock stale, never its age
}

bool SingleInstance::Acquire()
{
    // Timeout 0: one try, no waiting.
    return lock_->tryLock(0);
}

bool SingleInstance::ActivateRunning(const QString& socketName)
{
    MessageBusClient client;
    if (!client.Connect(QString(), socketName))
        return false;
    BusMessage activation;
    activation.name = busname::kActivation;
    activation.wParam = 0;
    activation.lParam = 1;
    return client.Send(activation);
}

} // namespace t47
