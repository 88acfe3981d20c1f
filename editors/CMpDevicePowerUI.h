#pragma once
// The power widget of a device in the main window's footer: battery level, charging state, the
// mouse's wireless logo and the phone lying on the mouse pad's charger. The device shows its power
// status record here (DevicePowerView); only wireless-capable devices show the battery part.

#include "devices/DeviceViews.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstddef>
#include <cstdint>

class QLabel;
class QProgressBar;

namespace t47 {

namespace ui {
class CPaintManagerUI;
}

/// The power status record as the widget reads it (the first bytes of the wireless status).
namespace powerstatus {
constexpr size_t kMaxBytes = 64;
constexpr size_t kLevel = 0;    ///< battery level in percent
constexpr size_t kCharging = 1; ///< 0 charged, 1 charging, 2 on battery
constexpr size_t kLink = 3;     ///< 1 receiver (2.4 GHz), 0 wired
constexpr size_t kPhone = 5;    ///< mouse pad: 1 iPhone, 2 Samsung, 3 other, else none
constexpr uint8_t kCharged = 0;
constexpr uint8_t kChargingNow = 1;
constexpr uint8_t kOnBattery = 2;
constexpr int kFullLevel = 100;
} // namespace powerstatus

class CMpDevicePowerUI : public QWidget, public DevicePowerView
{
    Q_OBJECT

  public:
    static constexpr char kClassName[] = "MpDevicePower";
    static constexpr char kLayout[] = "XML\\CustomControlXML\\MpDevicePower.xml";
    /// The attribute holding a child's background picture in the skin's own form ("file='…'").
    static constexpr char kBkImageProperty[] = "bkimage";

    static constexpr char kLayoutName[] = "device_power_Layout";
    static constexpr char kValueName[] = "device_power_value";
    static constexpr char kWirelessLogoName[] = "device_wuxian_logo";
    static constexpr char kProgressName[] = "device_Power_progress";
    static constexpr char kStatusName[] = "device_power_status";
    static constexpr char kPhoneName[] = "device_phone_type";

    explicit CMpDevicePowerUI(QWidget* parent = nullptr);

    QString GetClass() const { return QLatin1String(kClassName); }

    /// Builds the widget's children from its layout file; false when the layout cannot be built.
    bool LoadLayout(ui::CPaintManagerUI* manager);

    /// The device kind (1 keyboard, 2 mouse, 3 mouse pad, 7 headset). Only the pad has a charger,
    /// so the phone picture is hidden for every other kind.
    void SetPowerKind(int kind);
    int GetPowerKind() const { return kind_; }

    /// Shows or hides "device_power_Layout".
    void ShowPowerLayout(bool show) override;
    /// Shows a power status record (at most its first 64 bytes; missing bytes count as 0). Shows
    /// nothing at all when one of its six children is missing.
    void ShowPowerStatus(const uint8_t* bytes, size_t length) override;

    /// Sends "selectchanged" from the widget.
    void Activate();

    /// Gives a child its background picture from the skin's "file='…'" form.
    static void SetBkImage(QWidget* control, const QString& bkImage);

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QWidget* Child(const char* name) const;

    int kind_ = 0;
};

} // namespace t47
