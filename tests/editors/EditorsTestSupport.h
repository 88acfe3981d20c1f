#pragma once
// Shared by the editors' GUI tests: the toolkit's test application with the editors' controls
// registered, the user's data folder in a temporary folder, and a window that hosts the parts of
// device pages as the main window does.

#include "../ui/UiTestSupport.h"

#include "editors/CDeviceOptionUI.h"
#include "editors/CMpDevicePowerUI.h"
#include "editors/DevicePageFactory.h"
#include "editors/EditorControls.h"
#include "profiles/AppFolders.h"

#include <QStackedWidget>
#include <QTemporaryDir>

#include <cstdlib>

namespace t47::test {

/// A fresh user data folder for every test: profile lists and profiles are written there.
class UserDataFolderScope
{
  public:
    UserDataFolderScope()
    {
        const char* previous = std::getenv("XDG_DATA_HOME");
        previous_ = previous != nullptr ? previous : "";
        hadPrevious_ = previous != nullptr;
        ::setenv("XDG_DATA_HOME", folder_.path().toLocal8Bit().constData(), 1);
        SetDefaultDataFolder(std::filesystem::path(T47_SOURCE_DIR) / "data" / "DefaultData");
    }
    ~UserDataFolderScope()
    {
        if (hadPrevious_)
            ::setenv("XDG_DATA_HOME", previous_.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        SetDefaultDataFolder({});
    }
    QString Path() const { return folder_.path(); }

  private:
    QTemporaryDir folder_;
    std::string previous_;
    bool hadPrevious_ = false;
};

/// Base of the editors' GUI tests.
class EditorsTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        RegisterEditorControls();
    }

    UserDataFolderScope userData_;
};

/// A window with the three places the main window puts a device's parts in.
class PageHost
{
  public:
    PageHost() : manager(new ui::CPaintManagerUI(&window))
    {
        recorder.Attach(*manager);
        window.setObjectName(QStringLiteral("root")); // the skin's window background
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        tabs = new QWidget(&window);
        tabs->setObjectName(QStringLiteral("device_select_layout"));
        new QHBoxLayout(tabs);
        pages = new QStackedWidget(&window);
        pages->setObjectName(QStringLiteral("device_switch"));
        powers = new QStackedWidget(&window);
        powers->setObjectName(QStringLiteral("device_power_switch"));
        box->addWidget(tabs);
        box->addWidget(pages, 1);
        box->addWidget(powers);
        window.resize(1000, 640);
        manager->SetRoot(&window);
    }

    /// Puts the parts where the main window puts them and binds the tab to its pages.
    void Adopt(const DevicePageParts& parts)
    {
        tabs->layout()->addWidget(parts.tab);
        const int page = pages->addWidget(parts.page);
        const int power = powers->addWidget(parts.power);
        parts.tab->BindDevicePage(pages->objectName(), page);
        parts.tab->BindPowerPage(powers->objectName(), power);
    }

    NotifyRecorder recorder;
    QWidget window;
    ui::CPaintManagerUI* manager;
    QWidget* tabs = nullptr;
    QStackedWidget* pages = nullptr;
    QStackedWidget* powers = nullptr;
};

} // namespace t47::test
