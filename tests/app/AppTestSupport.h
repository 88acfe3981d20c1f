#pragma once
// Shared by the shell's tests: one offscreen application per test program whose user folders
// (data, settings, runtime) live in a private temporary folder, the repository's skin and shipped
// data, and a pump that runs Qt's events and a manual dispatcher's calls until a condition holds.

#include "profiles/AppFolders.h"
#include "sim/ManualDispatcher.h"
#include "ui/CResourceManager.h"
#include "ui/CTrayIcon.h"
#include "ui/CustomControls.h"
#include "ui/SkinPaths.h"
#include "ui/SkinStyle.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace t47::test {

/// The private folder standing in for the user's home: "data", "config" and "runtime" below it.
inline const QTemporaryDir& UserFolders()
{
    static QTemporaryDir folder;
    return folder;
}

inline QString UserFolder(const char* name)
{
    return QDir(UserFolders().path()).filePath(QLatin1String(name));
}

/// Points the XDG folders at the private folder; call before anything reads them.
inline void UsePrivateUserFolders()
{
    for (const char* name : {"data", "config", "runtime"}) {
        QDir().mkpath(UserFolder(name));
        QFile::setPermissions(UserFolder(name),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    qputenv("XDG_DATA_HOME", UserFolder("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", UserFolder("config").toUtf8());
    qputenv("XDG_RUNTIME_DIR", UserFolder("runtime").toUtf8());
}

inline QString RepositoryDataFolder()
{
    return QStringLiteral(T47_SOURCE_DIR "/data");
}

inline void ResetToolkit()
{
    ui::SetDataFolderOverride(RepositoryDataFolder());
    SetDefaultDataFolder(std::filesystem::path(T47_SOURCE_DIR) / "data" / "DefaultData");
    ui::CResourceManager::Instance().SetTextQueryInterface({});
    ui::CResourceManager::Instance().SwitchLanguage(QStringLiteral("en"), QStringLiteral("lan_en.xml"));
    ui::CTrayIcon::SetSystemTrayProbe([] { return true; });
}

inline QApplication& AppTestApplication()
{
    static QApplication* app = [] {
        // Tests under an X server of their own ask for it through T47_TEST_QPA ("xcb").
        const QByteArray platform = qgetenv("T47_TEST_QPA");
        qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
        UsePrivateUserFolders();
        static int argc = 1;
        static char name[] = "t47_app_test";
        static char* argv[] = {name, nullptr};
        auto* created = new QApplication(argc, argv);
        created->setQuitOnLastWindowClosed(false);
        ResetToolkit();
        ui::ApplySkinStyle(*created);
        ui::RegisterCustomControls();
        return created;
    }();
    return *app;
}

class AppTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite() { AppTestApplication(); }
    void SetUp() override
    {
        AppTestApplication();
        ResetToolkit();
    }
};

/// Runs Qt's events and the dispatcher's posted calls until `done` holds; false after `timeoutMs`.
inline bool PumpUntil(sim::ManualDispatcher* dispatcher, const std::function<bool()>& done,
                      int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (dispatcher != nullptr)
            dispatcher->RunPending();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (done())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
}

} // namespace t47::test
