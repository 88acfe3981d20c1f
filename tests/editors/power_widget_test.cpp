// The power widget: the power status record shown as level, charging state, wireless logo and
// the phone on the pad's charger; nothing at all when a child it needs is missing.

#include "EditorsTestSupport.h"

#include "ui/CResourceManager.h"
#include "ui/LanguageText.h"

#include <QLabel>
#include <QProgressBar>

#include <memory>

namespace t47::test {
namespace {

// Each test gets a fresh widget with its layout already loaded, plus helpers that read back the
// children the widget drives, looked up by the names the widget exports.
class PowerWidgetTest : public EditorsTest
{
  protected:
    void SetUp() override
    {
        EditorsTest::SetUp();
        power = std::make_unique<CMpDevicePowerUI>();
        // Every helper below dereferences a child found by name, so a layout that failed to load
        // would crash later; the assertion ends the test here instead.
        ASSERT_TRUE(power->LoadLayout(nullptr));
    }

    // The lookup is done through the paint manager under this widget only; qobject_cast gives null
    // when the child is missing or is not a T, and the helpers do not check for that.
    template <class T = QWidget> T* Child(const char* name) const
    {
        return qobject_cast<T*>(ui::CPaintManagerUI::FindSubControlByName(power.get(), QLatin1String(name)));
    }
    QString Value() const { return Child<QLabel>(CMpDevicePowerUI::kValueName)->text(); }
    int Progress() const { return Child<QProgressBar>(CMpDevicePowerUI::kProgressName)->value(); }
    // isHidden rather than isVisible, because the widget is never put on the screen: isVisible
    // would be false for every child, while isHidden is true only for a child that was explicitly
    // hidden.
    bool ProgressShown() const { return !Child(CMpDevicePowerUI::kProgressName)->isHidden(); }
    bool LogoShown() const { return !Child(CMpDevicePowerUI::kWirelessLogoName)->isHidden(); }
    QString StatusImage() const
    {
        return Child(CMpDevicePowerUI::kStatusName)->property(CMpDevicePowerUI::kBkImageProperty).toString();
    }
    QString PhoneImage() const
    {
        return Child(CMpDevicePowerUI::kPhoneName)->property(CMpDevicePowerUI::kBkImageProperty).toString();
    }

    // The kind is set before the record because what a record means depends on it (the wireless
    // logo only for kind 2, the phone byte only for kind 3); the size is passed so that short
    // records can be tested.
    void Show(int kind, std::vector<uint8_t> record)
    {
        power->SetPowerKind(kind);
        power->ShowPowerStatus(record.data(), record.size());
    }

    std::unique_ptr<CMpDevicePowerUI> power;
};

TEST_F(PowerWidgetTest, StatusRecordShowsLevelChargingStateAndWirelessLogo)
{
    // Progress is the part that is missing, not the level: 85 gives 15 and 40 gives 60, while 255
    // is capped to 100% and gives 0; the bar is hidden only while charging over the wireless link,
    // and a one-byte record is shown like a charged device with no link.
    const struct
    {
        const char* what;
        int kind;
        std::vector<uint8_t> record; // level, charging, -, link
        const char* value;
        int progress;
        bool progressShown;
        const char* status;
        bool logoShown;
    } cases[] = {
        {"mouse on battery, 2.4 GHz", 2, {85, 2, 0, 1}, "85%", 15, true, "file='power/power.png'", true},
        {"mouse charging, 2.4 GHz",
         2,
         {40, 1, 0, 1},
         "40%",
         60,
         false,
         "file='power/wuxian_powering.png'",
         true},
        {"mouse charging on the cable",
         2,
         {40, 1, 0, 0},
         "40%",
         60,
         true,
         "file='power/powering.png'",
         false},
        {"mouse charged", 2, {100, 0, 0, 0}, "100%", 0, true, "file='power/powered.png'", false},
        {"keyboard: no wireless logo", 1, {100, 0, 0, 1}, "100%", 0, true, "file='power/powered.png'", false},
        {"level above full", 2, {255, 2, 0, 1}, "100%", 0, true, "file='power/power.png'", true},
        {"record of one byte", 2, {60}, "60%", 40, true, "file='power/powered.png'", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Show(c.kind, c.record);
        EXPECT_EQ(Value(), QLatin1String(c.value));
        EXPECT_EQ(Progress(), c.progress);
        EXPECT_EQ(ProgressShown(), c.progressShown);
        EXPECT_EQ(StatusImage(), QLatin1String(c.status));
        EXPECT_EQ(LogoShown(), c.logoShown);
        // Every case, including the one-byte record, must leave a non-empty tool tip on the status
        // picture.
        EXPECT_FALSE(Child(CMpDevicePowerUI::kStatusName)->toolTip().isEmpty()) << "the picture says what it shows";
    }
}

TEST_F(PowerWidgetTest, ThePadsChargerSaysWhatItShowsBeforeTheFirstStatus)
{
    // Setting kind 3 on its own, with no record yet, already gives the phone picture the no-device
    // text.
    power->SetPowerKind(3);
    EXPECT_EQ(Child(CMpDevicePowerUI::kPhoneName)->toolTip(),
              ui::CResourceManager::Instance().GetText(QStringLiteral("Phone_type_no_device")));
}

TEST_F(PowerWidgetTest, UnknownChargingStateChangesNeitherPictureNorBar)
{
    Show(2, {40, 1, 0, 1});
    // Charging byte 9 is none of 0, 1 or 2: the level still moves to 70%, but the picture and the
    // hidden bar stay as the previous record left them.
    Show(2, {70, 9, 0, 1});
    EXPECT_EQ(Value(), QStringLiteral("70%"));
    EXPECT_EQ(StatusImage(), QStringLiteral("file='power/wuxian_powering.png'"));
    EXPECT_FALSE(ProgressShown());
}

TEST_F(PowerWidgetTest, PadShowsThePhoneOnItsCharger)
{
    const struct
    {
        uint8_t phone;
        const char* tip;
        const char* image;
    } cases[] = {
        {1, "Phone_type_iphone", "file='power/Phone_type_iphone.png'"},
        {2, "Phone_type_samsung", "file='power/Phone_type_samsung.png'"},
        {3, "Phone_type_other", "file='power/Phone_type_other.png'"},
        {4, "Phone_type_no_device", "file='power/Phone_type_no_device.png'"},
        {0, "Phone_type_no_device", "file='power/Phone_type_no_device.png'"},
    };
    for (const auto& c : cases) {
        // The sixth byte is the phone; both 0 and 4 fall back to the no-device picture and text.
        Show(3, {100, 0, 0, 0, 0, c.phone});
        EXPECT_EQ(PhoneImage(), QLatin1String(c.image)) << int(c.phone);
        EXPECT_EQ(Child(CMpDevicePowerUI::kPhoneName)->toolTip(),
                  ui::CResourceManager::Instance().GetText(QLatin1String(c.tip)))
            << int(c.phone);
    }
    EXPECT_FALSE(Child(CMpDevicePowerUI::kPhoneName)->isHidden());

    // Other kinds have no charger: their phone picture is neither shown nor changed.
    Show(2, {100, 0, 0, 0, 0, 1});
    EXPECT_TRUE(Child(CMpDevicePowerUI::kPhoneName)->isHidden());
    EXPECT_EQ(PhoneImage(), QStringLiteral("file='power/Phone_type_no_device.png'"));
}

TEST_F(PowerWidgetTest, MissingChildMeansNothingIsShown)
{
    // The first record fills everything; once the phone child is deleted, the second record
    // changes nothing at all, so value and progress still show 50 (progress 100 - 50).
    Show(3, {50, 2, 0, 1, 0, 1});
    delete Child(CMpDevicePowerUI::kPhoneName);
    Show(3, {85, 0, 0, 0, 0, 2});
    EXPECT_EQ(Value(), QStringLiteral("50%"));
    EXPECT_EQ(Progress(), 50);
    EXPECT_EQ(StatusImage(), QStringLiteral("file='power/power.png'"));

    power->ShowPowerStatus(nullptr, 6); // a missing record is as safe as a missing child
    EXPECT_EQ(Value(), QStringLiteral("50%"));
}

TEST_F(PowerWidgetTest, BatteryPartFollowsTheDevicesWirelessFlag)
{
    // The layout child is hidden and shown again straight from the flag passed in.
    power->ShowPowerLayout(false);
    EXPECT_TRUE(Child(CMpDevicePowerUI::kLayoutName)->isHidden());
    power->ShowPowerLayout(true);
    EXPECT_FALSE(Child(CMpDevicePowerUI::kLayoutName)->isHidden());
}

} // namespace
} // namespace t47::test
