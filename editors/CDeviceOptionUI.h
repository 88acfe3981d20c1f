#pragma once
// The tab of one device in the main window's tab header: the device's icon and name, the option
// button that selects the device's page, the synchro mark of synchronised lighting, and the
// device's periodic work on the UI thread (first contact, preview painting, power reads, the
// 2.4 GHz link watch), which it runs through the DeviceTabTimers it owns.

#include "devices/DeviceTabTimers.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QLabel;

namespace t47 {

class CBrevantoUSBDevice;
class Dispatcher;
class PictureVisibilityWatcher;

namespace ui {
class CPaintManagerUI;
}

class CDeviceOptionUI : public QWidget, public DeviceTabView
{
    Q_OBJECT

  public:
    static constexpr char kClassName[] = "DeviceOption";
    static constexpr char kLayout[] = "XML\\CustomControlXML\\DeviceOption.xml";
    static constexpr char kSynchroName[] = "synchro_device_select";
    static constexpr char kOptionName[] = "device_select";
    static constexpr char kNameLabelName[] = "device_select_name";
    static constexpr char kIconFolder[] = "common/device_ico/";
    /// Properties of the device option holding its pictures (skin-relative paths).
    static constexpr char kNormalImageProperty[] = "normalimage";
    static constexpr char kSelectedImageProperty[] = "selectedimage";
    static constexpr char kDisabledImageProperty[] = "disabledimage";
    /// Set on the picture control by its page when a light of the picture changed.
    static constexpr char kPictureDirtyProperty[] = "picturedirty";
    /// Sets or clears that mark; a picture panel takes it as its own property, without the
    /// look-up by name (every changed light of a frame sets it).
    static void MarkPictureDirty(QWidget* picture, bool dirty);

    explicit CDeviceOptionUI(QWidget* parent = nullptr);
    ~CDeviceOptionUI() override;

    QString GetClass() const { return QLatin1String(kClassName); }

    /// Builds the tab's children from its layout file; false when the layout cannot be built.
    bool LoadLayout(ui::CPaintManagerUI* manager);

    // --- look ------------------------------------------------------------------------------
    /// Icons and tool tip of a device kind (1 keyboard, 2 mouse, 3 mouse pad with variant 0,
    /// 7 headset; anything else is an unknown device).
    void SetTabKind(int kind, int variant);
    int GetTabKind() const { return kind_; }
    int GetTabVariant() const { return variant_; }
    /// The prefix of the kind's icon names ("kb", "ms", "hard_mp", "hd", "unknow").
    QString GetIconPrefix() const { return prefix_; }
    /// Text of "device_select_name" (a language key: "keyboard", "mouse", …).
    void SetTabName(const QString& name);

    // --- the device and its pages --------------------------------------------------------
    /// Stores the device and gives it its tab: the tab timers run its periodic work on
    /// `dispatcher`. nullptr releases the device (its timers stop).
    void SetTabDevice(CBrevantoUSBDevice* device, Dispatcher* dispatcher);
    CBrevantoUSBDevice* GetTabDevice() const { return device_; }
    DeviceTabTimers* GetTabTimers() const { return timers_.get(); }
    /// The picture panel that timer 1000 repaints.
    void SetPictureControl(QWidget* control);
    QWidget* GetPictureControl() const { return picture_.data(); }
    /// Selecting the device option shows page `index` of the tab layout (stacked widget) named
    /// `layoutName` in the tab's window.
    void BindDevicePage(const QString& layoutName, int index);
    int GetDevicePageIndex() const { return pageIndex_; }
    QString GetDevicePageLayout() const { return pageLayout_; }
    /// Remembers the page of the power widget; a negative index leaves the stored one.
    void BindPowerPage(const QString& layoutName, int index);
    int GetPowerPageIndex() const { return powerIndex_; }
    QString GetPowerPageLayout() const { return powerLayout_; }

    // --- selection -------------------------------------------------------------------------
    /// Tabs of one group are selected one at a time.
    void SetTabGroup(const QString& group);
    QString GetTabGroup() const { return group_; }
    /// Selects or clears the device option; it sends "selectchanged" when its state changes.
    void SetTabSelected(bool selected);
    bool IsTabSelected() const override;
    void SetSynchroVisible(bool visible);
    void SetSynchroSelected(bool selected);
    /// False when the synchro option is missing.
    bool IsSynchroSelected() const;
    /// Sends "selectchanged" from the tab.
    void Activate();

    // --- shown flag ------------------------------------------------------------------------
    /// Records the flag, then shows or hides the tab.
    void setVisible(bool visible) override;
    bool IsTabShown() const override { return shown_; }
    void SetTabShown(bool shown) override { setVisible(shown); }

    // --- timers ----------------------------------------------------------------------------
    /// First contact in 500 ms.
    void StartAttachTimer();
    /// The 2.4 GHz link watch in `periodMs`, only while the device's channel is connected.
    void StartPresenceTimer(int periodMs);
    /// Repaints the picture panel when its lights changed; false when there is none.
    bool RepaintPicture() override;
    /// The picture panel is on screen (its page shown, the window shown, not minimised, exposed).
    bool IsPictureOnScreen() const override;

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QAbstractButton* Option() const;
    QAbstractButton* Synchro() const;
    QLabel* NameLabel() const;
    void ApplyOptionImages();
    void OnOptionToggled(bool checked);
    void ShowBoundPage();
    void ClearOtherTabsOfGroup();

    int kind_ = 0;
    int variant_ = 0;
    QString prefix_;
    QString synchroSelectedImage_;
    QString synchroNormalImage_;
    QString selectedImage_;
    QString normalImage_;
    QString group_;
    QString pageLayout_;
    int pageIndex_ = -1;
    QString powerLayout_;
    int powerIndex_ = -1;
    bool shown_ = true;

    CBrevantoUSBDevice* device_ = nullptr;
    std::unique_ptr<DeviceTabTimers> timers_;
    QPointer<QWidget> picture_;
    PictureVisibilityWatcher* pictureWatcher_ = nullptr; // a child of the tab
    mutable QPointer<QAbstractButton> option_;
    bool optionConnected_ = false;
};

} // namespace t47
