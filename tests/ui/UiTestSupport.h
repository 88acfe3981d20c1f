#pragma once
// Shared by the toolkit's GUI tests: the application they run in (offscreen, the repository's skin,
// the toolkit's controls, English texts), a recorder of notifications and mouse helpers.

#include "ui/CDialogBuilder.h"
#include "ui/CPaintManagerUI.h"
#include "ui/CResourceManager.h"
#include "ui/CustomControls.h"
#include "ui/SkinPaths.h"
#include "ui/SkinStyle.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace t47::test {

inline QString RepositoryDataFolder()
{
    return QStringLiteral(T47_SOURCE_DIR "/data");
}

inline QString TestLayout(const char* name)
{
    return QStringLiteral(T47_SOURCE_DIR "/tests/ui/layouts/") + QLatin1String(name);
}

/// Puts the toolkit into the state every test starts from: the repository's skin, English texts.
inline void ResetToolkit()
{
    ui::SetDataFolderOverride(RepositoryDataFolder());
    ui::CResourceManager::Instance().SetTextQueryInterface({});
    ui::CResourceManager::Instance().SwitchLanguage(QStringLiteral("English"), QStringLiteral("lan_en.xml"));
}

/// The application of the GUI tests, created once and kept for the whole run.
inline QApplication& UiTestApplication()
{
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "t47_ui_test";
        static char* argv[] = {name, nullptr};
        auto* created = new QApplication(argc, argv);
        ResetToolkit();
        ui::ApplySkinStyle(*created);
        ui::RegisterCustomControls();
        return created;
    }();
    return *app;
}

/// Base of the GUI test fixtures.
class UiTest : public ::testing::Test
{
  protected:
    // Before any fixture (and its widgets) is made.
    static void SetUpTestSuite() { UiTestApplication(); }

    void SetUp() override
    {
        UiTestApplication();
        ResetToolkit();
    }
};

/// Records the notifications of one manager.
class NotifyRecorder
{
  public:
    void Attach(ui::CPaintManagerUI& manager)
    {
        manager.AddNotifier([this](ui::TNotifyUI& msg) { log.push_back(msg); });
    }

    int Count(const QString& type, const QString& sender = {}) const
    {
        int count = 0;
        for (const ui::TNotifyUI& msg : log) {
            if (msg.type == type && (sender.isEmpty() || msg.SenderIs(sender)))
                ++count;
        }
        return count;
    }

    /// The types sent by `sender`, in order, "timer" left out.
    QStringList TypesFrom(const QString& sender) const
    {
        QStringList types;
        for (const ui::TNotifyUI& msg : log) {
            if (msg.SenderIs(sender) && msg.type != QLatin1String("timer"))
                types.append(msg.type);
        }
        return types;
    }

    /// The first notification of `type`, or an empty one.
    ui::TNotifyUI First(const QString& type) const
    {
        for (const ui::TNotifyUI& msg : log) {
            if (msg.type == type)
                return msg;
        }
        return {};
    }

    void Clear() { log.clear(); }

    std::vector<ui::TNotifyUI> log;
};

/// A top-level host of one layout with its manager and a recorder.
class LayoutHost
{
  public:
    explicit LayoutHost(const QString& layout, const ui::CreateControlCallback& callback = {})
        : manager(new ui::CPaintManagerUI(&window))
    {
        recorder.Attach(*manager);
        root = ui::CDialogBuilder::Create(layout, &window, manager, callback, &error);
        if (root != nullptr) {
            auto* box = new QVBoxLayout(&window);
            box->setContentsMargins(0, 0, 0, 0);
            box->addWidget(root);
            window.resize(root->size());
            manager->SetRoot(root);
        }
    }

    void Show()
    {
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }

    template <class T = QWidget> T* Find(const QString& name) const { return manager->FindControl<T>(name); }

    // The recorder outlives the window: a window that dies hides and sends its last focus change.
    NotifyRecorder recorder;
    QWidget window;
    ui::CPaintManagerUI* manager;
    QWidget* root = nullptr;
    QString error;
};

/// Sends a mouse event straight to `widget` with `buttons` held (deterministic on every platform).
inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

/// Press at `from`, move through `steps` points to `to`, release at `to`.
inline void DragMouse(QWidget* widget, QPoint from, QPoint to, int steps = 4)
{
    SendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i) {
        const QPoint at = from + (to - from) * i / steps;
        SendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    }
    SendMouse(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

inline void ClickMouse(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
    SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
}

/// The centre of a slider's handle.
inline QPoint SliderHandleCentre(QSlider* slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.subControls = QStyle::SC_All;
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    option.upsideDown = slider->invertedAppearance();
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
        .center();
}

} // namespace t47::test
