/*
 * Shows a device's power status record in a footer widget whose children come from a layout file.
 * LoadLayout must run first: every later call finds its children by name and does nothing when
 * they are absent. SetPowerKind stores the kind that ShowPowerStatus consults, so a mouse shows
 * the wireless logo from the link byte and a mouse pad shows the phone on its charger.
 * ShowPowerStatus sets the level text, the progress bar and the charging picture, and SetBkImage
 * turns the skin's "file='…'" form into a style sheet. A left click released inside the widget
 * sends "selectchanged" through Activate.
 */
#include "editors/CMpDevicePowerUI.h"

#include "ui/CDialogBuilder.h"
#include "ui/CPaintManagerUI.h"
#include "ui/LanguageText.h"
#include "ui/NotifyTypes.h"
#include "ui/SkinPaths.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QRegularExpression>

#include <algorithm>

namespace t47 {
namespace {

constexpr int kKindMouse = 2;
constexpr int kKindMousePad = 3;

// Pictures of the charging state.
constexpr char kChargedImage[] = "file='power/powered.png'";
constexpr char kWirelessChargingImage[] = "file='power/wuxian_powering.png'";
constexpr char kWiredChargingImage[] = "file='power/powering.png'";
constexpr char kOnBatteryImage[] = "file='power/power.png'";

struct PhoneType
{
    uint8_t code;
    const char* tipId;
    const char* image;
};

// The phone on the pad's charger; any other code means no phone.
constexpr std::array<PhoneType, 3> kPhoneTypes = {{
    {1, "Phone_type_iphone", "file='power/Phone_type_iphone.png'"},
    {2, "Phone_type_samsung", "file='power/Phone_type_samsung.png'"},
    {3, "Phone_type_other", "file='power/Phone_type_other.png'"},
}};
constexpr PhoneType kNoPhone{0, "Phone_type_no_device", "file='power/Phone_type_no_device.png'"};

// Searches the three known phones in order; any other code, 0 included, gives kNoPhone, so the
// phone control always gets a picture and a tip.
const PhoneType& PhoneTypeOf(uint8_t code)
{
    for (const PhoneType& type : kPhoneTypes)
        if (type.code == code)
            return type;
    return kNoPhone;
}

} // namespace

CMpDevicePowerUI::CMpDevicePowerUI(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
}

bool CMpDevicePowerUI::LoadLayout(ui::CPaintManagerUI* manager)
{
    // On failure nothing is added and the widget stays empty; the box is made only for built
    // content.
    QWidget* content = ui::CDialogBuilder::Create(QLatin1String(kLayout), this, manager);
    if (content == nullptr)
        return false;
    // With no margins or spacing, the built content fills the whole widget.
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(content);
    return true;
}

QWidget* CMpDevicePowerUI::Child(const char* name) const
{
    return ui::CPaintManagerUI::FindSubControlByName(this, QLatin1String(name));
}

void CMpDevicePowerUI::SetPowerKind(int kind)
{
    kind_ = kind;
    // Without a phone control only the kind is recorded.
    if (QWidget* phone = Child(kPhoneName)) {
        phone->setVisible(kind == kKindMousePad);
        // Until the first status arrives the charger says what its picture shows: no phone.
        if (kind == kKindMousePad)
            ui::SetControlToolTip(phone, QLatin1String(kNoPhone.tipId));
    }
}

void CMpDevicePowerUI::ShowPowerLayout(bool show)
{
    if (QWidget* layout = Child(kLayoutName))
        layout->setVisible(show);
}

void CMpDevicePowerUI::ShowPowerStatus(const uint8_t* bytes, size_t length)
{
    // Zero-filled, so a short or null record reads its missing bytes as 0: a record of 2 bytes
    // gives link 0 (wired) and phone 0 (no phone).
    std::array<uint8_t, powerstatus::kMaxBytes> status{};
    if (bytes != nullptr)
        std::copy_n(bytes, std::min(length, status.size()), status.begin());

    auto* value = qobject_cast<QLabel*>(Child(kValueName));
    QWidget* wirelessLogo = Child(kWirelessLogoName);
    auto* progress = qobject_cast<QProgressBar*>(Child(kProgressName));
    QWidget* state = Child(kStatusName);
    QWidget* phone = Child(kPhoneName);
    if (Child(kLayoutName) == nullptr || value == nullptr || wirelessLogo == nullptr || progress == nullptr ||
        state == nullptr || phone == nullptr)
        return;

    // A level above full is a misread record; show it as full rather than as "255%".
    const int level = std::min<int>(status[powerstatus::kLevel], powerstatus::kFullLevel);
    const bool receiverMode = status[powerstatus::kLink] != 0;
    progress->setRange(0, powerstatus::kFullLevel);
    // The bar holds the missing part, not the level: a level of 30 sets it to 70 of 100.
    progress->setValue(powerstatus::kFullLevel - level);
    ui::SetControlPlainText(value, QStringLiteral("%1%").arg(level));

    // For any other kind the logo keeps whatever visibility it already has.
    if (kind_ == kKindMouse)
        wirelessLogo->setVisible(receiverMode);

    switch (status[powerstatus::kCharging]) {
    case powerstatus::kCharged:
        progress->setVisible(true);
        SetBkImage(state, QLatin1String(kChargedImage));
        ui::SetControlToolTip(state, QStringLiteral("power_state_charged"));
        break;
    case powerstatus::kChargingNow:
        // The bar is hidden only while charging over the receiver; wired charging keeps it shown.
        progress->setVisible(!receiverMode);
        SetBkImage(state, QLatin1String(receiverMode ? kWirelessChargingImage : kWiredChargingImage));
        ui::SetControlToolTip(state, QStringLiteral("power_state_charging"));
        break;
    case powerstatus::kOnBattery:
        progress->setVisible(true);
        SetBkImage(state, QLatin1String(kOnBatteryImage));
        ui::SetControlToolTip(state, QStringLiteral("power_state_battery"));
        break;
    // An unknown charging code leaves the picture, tip and bar as the last record set them.
    default:
        break;
    }

    if (kind_ == kKindMousePad) {
        const PhoneType& type = PhoneTypeOf(status[powerstatus::kPhone]);
        ui::SetControlToolTip(phone, QLatin1String(type.tipId));
        SetBkImage(phone, QLatin1String(type.image));
    }
}

void CMpDevicePowerUI::SetBkImage(QWidget* control, const QString& bkImage)
{
    if (control == nullptr)
        return;
    static const QRegularExpression fileAttribute(QStringLiteral("file='([^']*)'"));
    const QRegularExpressionMatch match = fileAttribute.match(bkImage);
    // A string without the "file='…'" form is taken as the path itself; the property keeps the
    // string as given. For "file='power/power.png'" the style becomes "image: url(<skin
    // folder>/power/power.png);", and an empty file clears the style.
    const QString file = match.hasMatch() ? match.captured(1) : bkImage;
    control->setProperty(kBkImageProperty, bkImage);
    control->setStyleSheet(file.isEmpty() ? QString()
                                          : QStringLiteral("image: url(%1/%2);").arg(ui::SkinFolder(), file));
}

void CMpDevicePowerUI::Activate()
{
    // A disabled or hidden widget sends nothing.
    if (isEnabled() && isVisible())
        ui::SendNotify(this, ui::notify::kSelectChanged);
}

void CMpDevicePowerUI::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // Only a left button released over the widget counts, so pressing and then dragging off it
    // does not activate it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Activate();
}

} // namespace t47
