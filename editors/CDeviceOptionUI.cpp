/*
 * Holds one device tab: a layout whose checkable option button selects the device's page, an
 * optional synchro button, and a name label. The device kind and variant choose the image prefix.
 * The synchro button's checked state chooses between two image pairs, which ApplyOptionImages
 * turns into a style sheet. Checking the option unchecks the other tabs of the same group and
 * switches the bound QStackedWidget to this tab's page. Per-device timers are created by
 * SetTabDevice and are told whenever the picture control's visibility changes.
 */
#include "editors/CDeviceOptionUI.h"

#include "editors/PictureVisibilityWatcher.h"

#include "devices/CBrevantoUSBDevice.h"
#include "ui/CDialogBuilder.h"
#include "ui/CPaintManagerUI.h"
#include "ui/CSelectPanelUI.h"
#include "ui/LanguageText.h"
#include "ui/NotifyTypes.h"
#include "ui/SkinPaths.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStackedWidget>

#include <array>

namespace t47 {
namespace {

// Maps a device kind, and optionally one variant of it, to an image prefix and a tooltip text id.
struct TabKind
{
    int kind;
    int variant; ///< -1: any variant
    const char* prefix;
    const char* nameId;
};

// Kind 2 matches any variant and gives "ms". Kind 3 matches only variant 0, so kind 3 with variant
// 1 falls through to the unknown entry.
constexpr std::array<TabKind, 4> kTabKinds = {{
    {1, -1, "kb", "kb_device_name_text"},
    {2, -1, "ms", "ms_device_name_text"},
    {3, 0, "hard_mp", "hard_mp_device_name_text"},
    {7, -1, "hd", "hd_device_name_text"},
}};
constexpr TabKind kUnknownKind{0, -1, "unknow", "unknow_device_name_text"};

const TabKind& TabKindOf(int kind, int variant)
{
    // The first entry in table order wins; when nothing matches, the unknown entry is returned.
    for (const TabKind& entry : kTabKinds)
        if (entry.kind == kind && (entry.variant < 0 || entry.variant == variant))
            return entry;
    return kUnknownKind;
}

QString IconPath(const QString& prefix, const char* suffix)
{
    // For example, prefix "ms" with suffix "_device_selected.png" gives the icon folder followed
    // by "ms_device_selected.png".
    return QLatin1String(CDeviceOptionUI::kIconFolder) + prefix + QLatin1String(suffix);
}

QString SkinUrl(const QString& path)
{
    // Skin paths are relative to the skin folder and are wrapped as url() for style sheets.
    return QStringLiteral("url(%1/%2)").arg(ui::SkinFolder(), path);
}

} // namespace

CDeviceOptionUI::CDeviceOptionUI(QWidget* parent) : QWidget(parent)
{
    // Lets style sheet backgrounds paint on this plain QWidget.
    setAttribute(Qt::WA_StyledBackground);
    // The tab shows the unknown kind's images until SetTabKind is called.
    prefix_ = QLatin1String(kUnknownKind.prefix);
    synchroSelectedImage_ = IconPath(prefix_, "_device_synchro_selected.png");
    synchroNormalImage_ = IconPath(prefix_, "_device_synchro_normal.png");
    selectedImage_ = IconPath(prefix_, "_device_selected.png");
    normalImage_ = IconPath(prefix_, "_device_normal.png");
}

CDeviceOptionUI::~CDeviceOptionUI()
{
    timers_.reset(); // stops the timers while the device still knows this tab
}

bool CDeviceOptionUI::LoadLayout(ui::CPaintManagerUI* manager)
{
    // On failure nothing is added to the tab and false is returned.
    QWidget* content = ui::CDialogBuilder::Create(QLatin1String(kLayout), this, manager);
    if (content == nullptr)
        return false;
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(content);
    // Forgets any cached button so that Option() finds the one in the newly built layout.
    option_.clear();
    if (QAbstractButton* option = Option()) {
        // Making the button checkable is what lets it emit toggled, which drives the selection.
        option->setCheckable(true);
        connect(option, &QAbstractButton::toggled, this, &CDeviceOptionUI::OnOptionToggled);
        // A click on the tab already selected selects it again: the caption keeps its mark, as
        // its page stays shown. (Code may still clear it; only the user's click cannot.)
        connect(option, &QAbstractButton::clicked, this, [option](bool checked) {
            if (!checked) {
                // Without the blocker, re-checking would emit toggled(true) and run the group
                // clearing and the page switch again.
                const QSignalBlocker quiet(option);
                option->setChecked(true);
            }
        });
    }
    ApplyOptionImages();
    return true;
}

QAbstractButton* CDeviceOptionUI::Option() const
{
    // The lookup is cached and repeated only once the cached pointer has become null.
    if (option_.isNull())
        option_ = qobject_cast<QAbstractButton*>(
            ui::CPaintManagerUI::FindSubControlByName(this, QLatin1String(kOptionName)));
    return option_.data();
}

QAbstractButton* CDeviceOptionUI::Synchro() const
{
    // Unlike Option(), the synchro button and the name label are looked up on every call.
    return qobject_cast<QAbstractButton*>(
        ui::CPaintManagerUI::FindSubControlByName(this, QLatin1String(kSynchroName)));
}

QLabel* CDeviceOptionUI::NameLabel() const
{
    return qobject_cast<QLabel*>(
        ui::CPaintManagerUI::FindSubControlByName(this, QLatin1String(kNameLabelName)));
}

// --- look ------------------------------------------------------------------------------------

void CDeviceOptionUI::SetTabKind(int kind, int variant)
{
    kind_ = kind;
    variant_ = variant;
    const TabKind& entry = TabKindOf(kind, variant);
    prefix_ = QLatin1String(entry.prefix);
    synchroSelectedImage_ = IconPath(prefix_, "_device_synchro_selected.png");
    synchroNormalImage_ = IconPath(prefix_, "_device_synchro_normal.png");
    selectedImage_ = IconPath(prefix_, "_device_selected.png");
    normalImage_ = IconPath(prefix_, "_device_normal.png");
    // The tooltip is given as a text id.
    if (QAbstractButton* option = Option())
        ui::SetControlToolTip(option, QLatin1String(entry.nameId));
    // Reapplies the images so the button shows the new prefix.
    ApplyOptionImages();
}

void CDeviceOptionUI::SetTabName(const QString& name)
{
    if (QLabel* label = NameLabel())
        ui::SetControlText(label, name);
}

void CDeviceOptionUI::ApplyOptionImages()
{
    QAbstractButton* option = Option();
    if (option == nullptr)
        return;
    // A checked synchro button selects the synchro image pair for both states.
    const bool synchro = IsSynchroSelected();
    const QString normal = synchro ? synchroNormalImage_ : normalImage_;
    const QString selected = synchro ? synchroSelectedImage_ : selectedImage_;
    option->setProperty(kNormalImageProperty, normal);
    option->setProperty(kSelectedImageProperty, selected);
    // A disabled button shows the normal image.
    option->setProperty(kDisabledImageProperty, normal);
    // The checked state takes the selected image; every other state takes the normal one.
    option->setStyleSheet(QStringLiteral("QAbstractButton { image: %1; }"
                                         "QAbstractButton:checked { image: %2; }"
                                         "QAbstractButton:disabled { image: %1; }")
                              .arg(SkinUrl(normal), SkinUrl(selected)));
}

// --- the device and its pages ----------------------------------------------------------------

void CDeviceOptionUI::SetTabDevice(CBrevantoUSBDevice* device, Dispatcher* dispatcher)
{
    // The old timers are destroyed before device_ changes, so they never run against the new
    // device.
    timers_.reset();
    device_ = device;
    // Timers exist only when both a device and a dispatcher are given; passing a null one leaves
    // the tab without timers.
    if (device_ != nullptr && dispatcher != nullptr) {
        timers_ = std::make_unique<DeviceTabTimers>(*dispatcher, *device_, *this);
        // The new timers learn the picture's current visibility straight away.
        timers_->OnPictureVisibilityChanged();
    }
}

void CDeviceOptionUI::SetPictureControl(QWidget* control)
{
    picture_ = control;
    // Any previous watcher is removed first, so passing null only detaches.
    delete pictureWatcher_;
    pictureWatcher_ = nullptr;
    if (control != nullptr)
        pictureWatcher_ = new PictureVisibilityWatcher(control, [this] {
            if (timers_)
                timers_->OnPictureVisibilityChanged();
            // Off the screen its paint pictures are only memory.
            auto* panel = qobject_cast<ui::CSelectPanelUI*>(picture_.data());
            if (panel != nullptr && !PictureVisibilityWatcher::OnScreen(panel))
                panel->ReleasePictures();
        }, this);
    // The timers are told about the new picture control at once, without waiting for a visibility
    // change.
    if (timers_)
        timers_->OnPictureVisibilityChanged();
}

bool CDeviceOptionUI::IsPictureOnScreen() const
{
    return PictureVisibilityWatcher::OnScreen(picture_.data());
}

void CDeviceOptionUI::BindDevicePage(const QString& layoutName, int index)
{
    pageLayout_ = layoutName;
    pageIndex_ = index;
    // If this tab is not selected, the page is shown later, when the tab is checked.
    if (IsTabSelected())
        ShowBoundPage();
}

void CDeviceOptionUI::BindPowerPage(const QString& layoutName, int index)
{
    powerLayout_ = layoutName;
    // A negative index keeps the earlier power index, while the layout name is still replaced.
    if (index >= 0)
        powerIndex_ = index;
}

void CDeviceOptionUI::ShowBoundPage()
{
    // Does nothing until a layout name and an index have been bound.
    if (pageLayout_.isEmpty() || pageIndex_ < 0)
        return;
    // The stack is searched for from the top-level window, not inside this tab.
    auto* pages =
        qobject_cast<QStackedWidget*>(ui::CPaintManagerUI::FindSubControlByName(window(), pageLayout_));
    // An index beyond the stack's page count is ignored.
    if (pages != nullptr && pageIndex_ < pages->count())
        pages->setCurrentIndex(pageIndex_);
}

// --- selection -------------------------------------------------------------------------------

void CDeviceOptionUI::SetTabGroup(const QString& group)
{
    // With an empty group, selecting this tab leaves the other tabs as they are.
    group_ = group;
}

void CDeviceOptionUI::SetTabSelected(bool selected)
{
    // Checking the button emits toggled, which runs OnOptionToggled just as a user click would.
    if (QAbstractButton* option = Option())
        option->setChecked(selected);
}

bool CDeviceOptionUI::IsTabSelected() const
{
    const QAbstractButton* option = Option();
    return option != nullptr && option->isChecked();
}

void CDeviceOptionUI::OnOptionToggled(bool checked)
{
    // Unchecking needs no action; only the tab being selected clears the others and shows its
    // page.
    if (!checked)
        return;
    ClearOtherTabsOfGroup();
    ShowBoundPage();
}

void CDeviceOptionUI::ClearOtherTabsOfGroup()
{
    if (group_.isEmpty())
        return;
    // Unchecking another tab emits toggled(false) in it, which returns at once, so the clearing
    // does not cascade.
    for (CDeviceOptionUI* other : window()->findChildren<CDeviceOptionUI*>()) {
        if (other != this && other->group_ == group_ && other->IsTabSelected())
            other->SetTabSelected(false);
    }
}

void CDeviceOptionUI::SetSynchroVisible(bool visible)
{
    // Without a synchro button, both synchro setters do nothing.
    if (QAbstractButton* synchro = Synchro()) {
        synchro->setVisible(visible);
        ApplyOptionImages();
    }
}

void CDeviceOptionUI::SetSynchroSelected(bool selected)
{
    if (QAbstractButton* synchro = Synchro()) {
        // The button is made checkable each time so that setChecked takes effect.
        synchro->setCheckable(true);
        synchro->setChecked(selected);
        ApplyOptionImages();
    }
}

bool CDeviceOptionUI::IsSynchroSelected() const
{
    const QAbstractButton* synchro = Synchro();
    return synchro != nullptr && synchro->isChecked();
}

void CDeviceOptionUI::Activate()
{
    // Hidden or disabled tabs send no selection notification.
    if (isEnabled() && isVisible())
        ui::SendNotify(this, ui::notify::kSelectChanged);
}

void CDeviceOptionUI::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // A release counts as a click only when it ends inside the tab; a press dragged outside is
    // dropped.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Activate();
}

// --- shown flag and timers -------------------------------------------------------------------

void CDeviceOptionUI::setVisible(bool visible)
{
    // shown_ keeps the requested visibility, which can differ from isVisible() while an ancestor
    // is hidden.
    shown_ = visible;
    QWidget::setVisible(visible);
}

void CDeviceOptionUI::StartAttachTimer()
{
    // Without a device and dispatcher there are no timers, and both Start calls do nothing.
    if (timers_)
        timers_->StartAttachTimer();
}

void CDeviceOptionUI::StartPresenceTimer(int periodMs)
{
    if (timers_)
        timers_->StartPresenceTimer(periodMs);
}

bool CDeviceOptionUI::RepaintPicture()
{
    // Returns false when no picture control is set.
    if (picture_.isNull())
        return false;
    // Each light that changed has already asked for its own repaint; the frame is drawn once
    // for all of them when the event loop gets to it. Repainting the whole panel would redraw
    // every key for one changed light.
    MarkPictureDirty(picture_.data(), false);
    return true;
}

void CDeviceOptionUI::MarkPictureDirty(QWidget* picture, bool dirty)
{
    // A select panel keeps its own dirty flag; any other widget carries the flag as a dynamic
    // property.
    if (auto* panel = qobject_cast<ui::CSelectPanelUI*>(picture))
        panel->SetPictureDirty(dirty);
    else if (picture != nullptr)
        picture->setProperty(kPictureDirtyProperty, dirty);
}

} // namespace t47
