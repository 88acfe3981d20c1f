/*
 * Edits what one key of a device does. A function combo picks a category, a stacked widget shows
 * that category's page, and that page's combos and number fields show or build a KeyCode. Bound()
 * looks the children up by name once, lazily, and also sets the validators, the exclusive modifier
 * group and the category data of the function items. SetKeyAssignment stores the current and
 * default assignments and shows the current one; ReadAssignment builds an assignment from the
 * selected category's controls and keeps it as current. Keys are captured rather than typed: an
 * event filter on the key field turns presses into catalogue rows and sends a kKeyCapture
 * notification.
 */
#include "editors/CKeySetControlUI.h"

#include "profiles/KeyCatalogue.h"
#include "editors/PageControls.h"
#include "editors/QtKeyRows.h"
#include "ui/CPaintManagerUI.h"
#include "ui/ComboRows.h"
#include "ui/LanguageText.h"
#include "ui/NotifyTypes.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStackedWidget>

#include <array>

namespace t47 {
namespace {

using pagecontrols::FindAs;
using pagecontrols::Numbered;
namespace category = assign::category;

// Object names of the layout's children, looked up through FindAs; each modifier button's name is
// built from kModifierPrefix and its button number by Numbered.
constexpr char kLayoutName[] = "keyset_layout";
constexpr char kHintName[] = "keyset_hint_layout";
constexpr char kKeyNameLabel[] = "keyset_key_label";
constexpr char kFunctionCombo[] = "keyset_function_combo";
constexpr char kPages[] = "function_switch_tablayout";
constexpr char kModifierPrefix[] = "key_ComBox_check_";
constexpr char kMacroCycleLayout[] = "keyset_macro_cycle_layout";
/// The function combo's items carry their category in this list property of the combo, item by
/// item, since a layout file has no user data for combo items.
constexpr char kCategoriesProperty[] = "categories";
constexpr std::array<const char*, 4> kButtons = {"key_butt_keysave", "key_butt_keydefalut",
                                                 "key_butt_keycancel", "key_butt_prosave"};
// SetButtonsEnabled switches only these three and leaves the defaults button as it is.
constexpr std::array<const char*, 3> kEnabledButtons = {"key_butt_keysave", "key_butt_keycancel",
                                                        "key_butt_prosave"};

/// Decimal text as a number; anything else reads as 0.
int NumberIn(const QLineEdit* edit)
{
    if (edit == nullptr)
        return 0;
    bool ok = false;
    // Trimmed first, so surrounding spaces still parse: " 12 " gives 12, while "1a" or a blank
    // field gives 0.
    const int value = edit->text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

void ShowNumber(QLineEdit* edit, int value)
{
    if (edit != nullptr)
        ui::SetControlPlainText(edit, QString::number(value));
}

// Selects quietly: the blocker keeps currentIndexChanged from reaching OnFunctionChosen or
// OnPlayModeChosen, so showing never counts as a user choice. An index outside the items clears
// the selection to -1.
void Select(QComboBox* combo, int index)
{
    if (combo == nullptr)
        return;
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

int Selected(const QComboBox* combo)
{
    return combo != nullptr ? combo->currentIndex() : -1;
}

// Shows code as the combo row whose table row holds it; a code the table lacks clears the combo
// rather than leaving an older row selected.
template <size_t N>
void SelectRow(QComboBox* combo, const std::array<assign::NamedCode, N>& rows, KeyCode code)
{
    const std::optional<size_t> row = assign::FindRow(rows, code);
    Select(combo, row ? static_cast<int>(*row) : -1);
}

// The reverse of SelectRow: combo row n stands for rows[n], so the combo's items must be in the
// table's order. No selection, or a row past the table, gives nullopt, which leaves the key's
// assignment as it was.
template <size_t N>
std::optional<KeyCode> RowCode(const QComboBox* combo, const std::array<assign::NamedCode, N>& rows)
{
    const int row = Selected(combo);
    if (row < 0 || static_cast<size_t>(row) >= N)
        return std::nullopt;
    return rows[static_cast<size_t>(row)].code;
}

} // namespace

// The children Bound() found, held by QPointer so that a child deleted with the layout reads as
// null rather than dangling; any of them is null when the layout lacks that name.
struct CKeySetControlUI::Controls
{
    QPointer<QWidget> layout;
    QPointer<QWidget> hint;
    QPointer<QLabel> keyName;
    QPointer<QComboBox> function;
    QPointer<QStackedWidget> pages;
    QPointer<QComboBox> mouseKey;
    QPointer<QComboBox> swing;
    QPointer<QLineEdit> swingDelay, swingSpeed, swingCount;
    QPointer<QComboBox> wheel;
    QPointer<QLineEdit> wheelDelay, wheelSpeed, wheelCount;
    QPointer<QComboBox> dpi;
    QPointer<QLineEdit> fireInterval, fireCount;
    QPointer<QLineEdit> keyText;
    std::array<QPointer<QAbstractButton>, assign::kModifierButtonCount> modifiers;
    // Parented to the widget in Bound(), so it lives as long as the widget and exists whenever the
    // controls are bound.
    QButtonGroup* modifierGroup = nullptr;
    QPointer<QComboBox> media;
    QPointer<QComboBox> system;
    QPointer<QComboBox> macro, playMode;
    QPointer<QWidget> cycleLayout;
    QPointer<QLineEdit> cycleCount;
    QPointer<QComboBox> gun;
    QPointer<QComboBox> combination;
    QList<int> allCategories; ///< the function items of the layout, in order
};

CKeySetControlUI::CKeySetControlUI(QWidget* parent) : QWidget(parent)
{
    // Lets a style sheet paint the background of this plain QWidget subclass.
    setAttribute(Qt::WA_StyledBackground);
}

CKeySetControlUI::~CKeySetControlUI() = default;

// Finds the children on the first call and returns the same set afterwards. It has to run once the
// layout's children exist, since a lookup that fails then stays null for good.
CKeySetControlUI::Controls& CKeySetControlUI::Bound()
{
    if (controls_)
        return *controls_;
    controls_ = std::make_unique<Controls>();
    Controls& c = *controls_;
    const auto combo = [this](const char* name) { return FindAs<QComboBox>(this, QLatin1String(name)); };
    const auto edit = [this](const char* name) { return FindAs<QLineEdit>(this, QLatin1String(name)); };
    c.layout = FindAs<QWidget>(this, QLatin1String(kLayoutName));
    c.hint = FindAs<QWidget>(this, QLatin1String(kHintName));
    c.keyName = FindAs<QLabel>(this, QLatin1String(kKeyNameLabel));
    c.function = combo(kFunctionCombo);
    c.pages = FindAs<QStackedWidget>(this, QLatin1String(kPages));
    c.mouseKey = combo("keyset_mousekey_combo");
    c.swing = combo("keyset_mouseswing_combo");
    c.swingDelay = edit("keyset_mouseswing_delay_edit");
    c.swingSpeed = edit("keyset_mouseswing_speed_edit");
    c.swingCount = edit("keyset_mouseswing_num_edit");
    c.wheel = combo("keyset_mousewheel_combo");
    c.wheelDelay = edit("keyset_mousewheel_delay_edit");
    c.wheelSpeed = edit("keyset_mousewheel_speed_edit");
    c.wheelCount = edit("keyset_mousewheel_num_edit");
    c.dpi = combo("keyset_mousedpi_combo");
    c.fireInterval = edit("keyset_mousefire_interval_edit");
    c.fireCount = edit("keyset_mousefire_num_edit");
    c.keyText = edit(kKeyNameEdit);
    c.media = combo("keyset_media_combo");
    c.system = combo("keyset_system_combo");
    c.macro = combo("keyset_macro_combo");
    c.playMode = combo("keyset_macro_over_combo");
    c.cycleLayout = FindAs<QWidget>(this, QLatin1String(kMacroCycleLayout));
    c.cycleCount = edit("keyset_macro_cycle_edit");
    c.gun = combo("keyset_gunkey_combo");
    c.combination = combo("keyset_combokey_combo");

    // The widths the numbers are stored in.
    const auto limit = [](QLineEdit* field, int highest) {
        if (field != nullptr)
            field->setValidator(new QIntValidator(0, highest, field));
    };
    // Delays and speeds accept 0–15, the swing and wheel counts 0–127, and the fire and
    // macro-cycle numbers 0–255; each validator is parented to its field and goes with it.
    for (QLineEdit* field :
         {c.swingDelay.data(), c.swingSpeed.data(), c.wheelDelay.data(), c.wheelSpeed.data()})
        limit(field, 15);
    for (QLineEdit* field : {c.swingCount.data(), c.wheelCount.data()})
        limit(field, 127);
    for (QLineEdit* field : {c.fireInterval.data(), c.fireCount.data(), c.cycleCount.data()})
        limit(field, 255);

    // Exclusive, so at most one modifier is checked, and its id (the button number) is what
    // GetModifier returns; buttons the layout lacks stay out of the group.
    c.modifierGroup = new QButtonGroup(this);
    c.modifierGroup->setExclusive(true);
    for (int button = 0; button < assign::kModifierButtonCount; ++button) {
        c.modifiers[static_cast<size_t>(button)] =
            FindAs<QAbstractButton>(this, Numbered(kModifierPrefix, button));
        if (QAbstractButton* modifier = c.modifiers[static_cast<size_t>(button)]) {
            modifier->setCheckable(true);
            c.modifierGroup->addButton(modifier, button);
        }
    }
    // The property is a comma list matched to the items by position: "0,3,5" gives item 0 category
    // 0, item 1 category 3 and item 2 category 5. A non-number reads as 0, and surplus numbers or
    // surplus items get no pair.
    if (c.function != nullptr) {
        for (const QString& number :
             c.function->property(kCategoriesProperty).toString().split(QLatin1Char(',')))
            c.allCategories.append(number.trimmed().toInt());
        for (int item = 0; item < c.function->count() && item < c.allCategories.size(); ++item)
            c.function->setItemData(item, c.allCategories[item]);
        // Only user choices arrive here, because every programmatic selection goes through Select
        // with signals blocked.
        connect(c.function, &QComboBox::currentIndexChanged, this, &CKeySetControlUI::OnFunctionChosen);
    }
    if (c.playMode != nullptr)
        connect(c.playMode, &QComboBox::currentIndexChanged, this, &CKeySetControlUI::OnPlayModeChosen);
    if (c.keyText != nullptr) {
        c.keyText->setReadOnly(true); // the field shows key names; keys are captured, not typed
        // Key presses on the field are handled by eventFilter, which turns them into captured
        // keys.
        c.keyText->installEventFilter(this);
    }
    // FillFunctionItems calls Bound() again, which returns at once because controls_ was set
    // above, so there is no recursion.
    FillFunctionItems();
    return c;
}

// --- set-up ------------------------------------------------------------------------------------------

void CKeySetControlUI::SetKeyDeviceKind(int kind)
{
    // The kind decides which function items are offered, so the combo's offer marks are redone at
    // once.
    kind_ = kind;
    FillFunctionItems();
}

void CKeySetControlUI::FillFunctionItems()
{
    Controls& c = Bound();
    if (c.function == nullptr)
        return;
    // Items stay in the combo, so that an assignment of a category the kind does not offer can
    // still be shown; the user cannot pick them.
    for (int item = 0; item < c.function->count(); ++item)
        ui::OfferComboRow(c.function, item,
                          assign::CategoryOffered(kind_, c.function->itemData(item).toInt()));
}

// Replaces the list quietly and leaves nothing selected. A combo position is the macro number that
// assignments store in code.high (ShowMacro and ReadCategory both use it so).
void CKeySetControlUI::SetMacroNames(const std::vector<std::string>& names)
{
    QComboBox* macro = Bound().macro;
    if (macro == nullptr)
        return;
    const QSignalBlocker quiet(macro);
    macro->clear();
    for (const std::string& name : names)
        macro->addItem(QString::fromStdString(name));
    macro->setCurrentIndex(-1);
}

// Appends at the end, so the positions of existing macros keep meaning the same macro.
void CKeySetControlUI::AddMacroName(const std::string& name)
{
    if (QComboBox* macro = Bound().macro) {
        const QSignalBlocker quiet(macro);
        macro->addItem(QString::fromStdString(name));
    }
}

// Out-of-range indices are ignored; the macros after the removed one move down one position.
void CKeySetControlUI::RemoveMacroName(int index)
{
    if (QComboBox* macro = Bound().macro; macro != nullptr && index >= 0 && index < macro->count()) {
        const QSignalBlocker quiet(macro);
        macro->removeItem(index);
    }
}

void CKeySetControlUI::RenameMacroName(int index, const std::string& name)
{
    if (QComboBox* macro = Bound().macro; macro != nullptr && index >= 0 && index < macro->count())
        macro->setItemText(index, QString::fromStdString(name));
}

// Gives 0 before Bound() has run or when there is no macro combo; being const, it never binds.
int CKeySetControlUI::MacroCount() const
{
    return controls_ && controls_->macro ? controls_->macro->count() : 0;
}

// An empty name hides the label.
void CKeySetControlUI::SetEditedKeyName(const QString& name)
{
    if (QLabel* label = Bound().keyName) {
        ui::SetControlPlainText(label, name);
        label->setVisible(!name.isEmpty());
    }
}

// --- showing -------------------------------------------------------------------------------------------

void CKeySetControlUI::SetKeyAssignment(const KeyAssignment& current, const KeyAssignment& defaults)
{
    // The defaults are stored before showing, because Show compares the assignment with them.
    current_ = current;
    defaults_ = defaults;
    ShowCurrent();
}

void CKeySetControlUI::ShowDefault()
{
    Show(defaults_);
}

void CKeySetControlUI::ShowCurrent()
{
    Show(current_);
}

// Picks the category page for the assignment and fills it. An assignment whose function matches
// the defaults shows as the default category, whatever its type; a type with no case leaves shown
// at -1, which hides the panel and shows the hint instead.
void CKeySetControlUI::Show(const KeyAssignment& assignment)
{
    Controls& c = Bound();
    const KeyCode code = assign::CodeOf(assignment);
    if (assign::SameFunction(assignment, defaults_)) {
        ShowCategory(category::kDefault);
        return;
    }
    int shown = -1;
    switch (code.type) {
    case assign::type::kMouseButton:
        SelectRow(c.mouseKey, assign::kMouseButtonRows, code);
        shown = category::kMouseButton;
        break;
    case assign::type::kHorizontalScroll: {
        const assign::ScrollParams scroll = assign::DecodeHorizontalScroll(code);
        ShowNumber(c.swingDelay, scroll.delay);
        ShowNumber(c.swingSpeed, scroll.speed);
        ShowNumber(c.swingCount, scroll.count);
        // Combo item 1 stands for the second flag set and item 0 for it cleared; ReadCategory maps
        // the selection back the same way.
        Select(c.swing, scroll.second ? 1 : 0);
        shown = category::kHorizontalScroll;
        break;
    }
    case assign::type::kWheel: {
        const assign::ScrollParams wheel = assign::DecodeWheel(code);
        ShowNumber(c.wheelDelay, wheel.delay);
        ShowNumber(c.wheelSpeed, wheel.speed);
        ShowNumber(c.wheelCount, wheel.count);
        Select(c.wheel, wheel.second ? 1 : 0);
        shown = category::kWheel;
        break;
    }
    case assign::type::kDpi:
        SelectRow(c.dpi, assign::kDpiRows, code);
        shown = category::kDpi;
        break;
    case assign::type::kFire:
        // The interval is held in code.high and the count in code.low; ReadCategory packs them
        // back in that order.
        ShowNumber(c.fireInterval, code.high);
        ShowNumber(c.fireCount, code.low);
        shown = category::kFire;
        break;
    case assign::type::kKeyboard:
        // Keyboard codes with high above 128 show as combination rows; otherwise high is a
        // modifier (0 for none) and low is the key's usage.
        if (code.high > 128) {
            SelectRow(c.combination, assign::kCombinationRows, code);
            shown = category::kCombination;
        } else {
            // Showing may correct what the current assignment holds (a key the table lacks).
            KeyAssignment corrected = assignment;
            ShowKeyboardKey(corrected);
            // Only the stored current assignment takes the correction; showing the defaults, a
            // different object, leaves them as they are, and the address comparison tells the two
            // apart.
            if (&assignment == &current_)
                current_ = corrected;
            shown = category::kKeyboard;
        }
        break;
    case assign::type::kConsumer:
        SelectRow(c.media, assign::kMediaRows, code);
        shown = category::kMedia;
        break;
    case assign::type::kSystem:
        SelectRow(c.system, assign::kSystemRows, code);
        shown = category::kSystem;
        break;
    case assign::type::kMacro:
    case assign::type::kMacroRepeat:
        // Both macro types share one page; kMacroRepeat carries a repeat count in low where kMacro
        // carries a play mode.
        ShowMacro(assignment, code.type == assign::type::kMacroRepeat);
        shown = category::kMacro;
        break;
    case assign::type::kRecoil:
        Select(c.gun, code.high);
        shown = category::kRecoil;
        break;
    // Shows the combination page with no row selected.
    case assign::type::kCarriedB0:
        Select(c.combination, -1);
        shown = category::kCombination;
        break;
    default:
        break;
    }
    ShowCategory(shown);
}

// Shows a keyboard code as a modifier button plus key text, and rewrites what the tables cannot
// show so that a later read gives back the same code. With high 0, an unknown low clears both
// fields to 0 and unchecks every modifier, while a known low checks button 0. A high that no
// modifier row matches becomes 0 with button 0 checked; low stays as it is, and an unknown low
// only blanks the text.
void CKeySetControlUI::ShowKeyboardKey(KeyAssignment& shown)
{
    if (shown.high == 0) {
        const std::optional<size_t> row = assign::FindUsageRow(shown.low);
        if (!row) {
            SelectModifier(-1);
            SetKeyText({});
            shown.high = 0;
            shown.low = 0;
            return;
        }
        SelectModifier(0);
        SetKeyText(QString::fromUtf8(assign::kKeyboardKeys[*row].textId));
        return;
    }
    const std::optional<size_t> modifier = assign::FindModifierRow(shown.high);
    if (modifier)
        SelectModifier(assign::ModifierButtonOfRow(*modifier));
    else {
        SelectModifier(0);
        shown.high = 0;
    }
    const std::optional<size_t> row = assign::FindUsageRow(shown.low);
    SetKeyText(row ? QString::fromUtf8(assign::kKeyboardKeys[*row].textId) : QString());
}

void CKeySetControlUI::ShowMacro(const KeyAssignment& assignment, bool fixedCount)
{
    Controls& c = Bound();
    // A macro number at or past MacroCount counts as missing and clears both the macro and mode
    // combos.
    const bool exists = assignment.high < MacroCount();
    Select(c.macro, exists ? assignment.high : -1);
    if (!fixedCount) {
        Select(c.playMode, exists ? assignment.low : -1);
        if (c.cycleLayout != nullptr)
            c.cycleLayout->setVisible(false);
        return;
    }
    // In repeat mode the mode combo shows the repeat item and the count row is visible only when
    // the macro exists; the count field is filled either way.
    Select(c.playMode, exists ? assign::kRepeatCountItem : -1);
    if (c.cycleLayout != nullptr)
        c.cycleLayout->setVisible(exists);
    ShowNumber(c.cycleCount, assignment.low);
}

// Finds the item by its data rather than its position, since the items need not be in category
// order; a negative or unknown category hides the panel and returns false. The stacked page,
// though, is chosen by the category number itself, so page n must be category n's page.
bool CKeySetControlUI::ShowCategory(int categoryNumber)
{
    Controls& c = Bound();
    const int item = c.function != nullptr && categoryNumber >= 0 ? c.function->findData(categoryNumber) : -1;
    if (item < 0) {
        ShowPanel(false);
        return false;
    }
    ShowPanel(true);
    Select(c.function, item);
    if (c.pages != nullptr && categoryNumber < c.pages->count())
        c.pages->setCurrentIndex(categoryNumber);
    return true;
}

// --- reading -------------------------------------------------------------------------------------------

KeyAssignmentEntry CKeySetControlUI::ReadAssignment()
{
    // When the controls give nothing (nothing picked), current_ stays as it was and is returned
    // with the defaults.
    const std::optional<KeyAssignment> read = ReadCategory(SelectedCategory());
    if (read)
        current_ = *read;
    return {current_, defaults_};
}

std::optional<KeyAssignment> CKeySetControlUI::ReadCategory(int categoryNumber) const
{
    // Needs the controls already bound; this const method cannot call Bound().
    const Controls& c = *controls_;
    const uint16_t key = current_.keyIndex;
    // Puts the new code on the key index of the current assignment.
    const auto with = [key](std::optional<KeyCode> code) -> std::optional<KeyAssignment> {
        if (!code)
            return std::nullopt; // nothing selected: what the key has stays
        return assign::WithCode(key, *code);
    };
    switch (categoryNumber) {
    case category::kMouseButton:
        return with(RowCode(c.mouseKey, assign::kMouseButtonRows));
    case category::kDpi:
        return with(RowCode(c.dpi, assign::kDpiRows));
    case category::kMedia:
        return with(RowCode(c.media, assign::kMediaRows));
    case category::kSystem:
        return with(RowCode(c.system, assign::kSystemRows));
    case category::kCombination:
        return with(RowCode(c.combination, assign::kCombinationRows));
    case category::kHorizontalScroll:
        // Blank or non-numeric fields count as 0; the validators set in Bound() limit what can be
        // typed.
        return with(assign::EncodeHorizontalScroll({NumberIn(c.swingDelay), NumberIn(c.swingSpeed),
                                                    NumberIn(c.swingCount), Selected(c.swing) == 1}));
    case category::kWheel:
        return with(assign::EncodeWheel({NumberIn(c.wheelDelay), NumberIn(c.wheelSpeed),
                                         NumberIn(c.wheelCount), Selected(c.wheel) == 1}));
    case category::kFire:
        // Values past 255 would wrap under & 0xFF (300 becomes 44); the validators in Bound() keep
        // entries at or below 255.
        return with(KeyCode{assign::type::kFire, static_cast<uint8_t>(NumberIn(c.fireInterval) & 0xFF),
                            static_cast<uint8_t>(NumberIn(c.fireCount) & 0xFF)});
    case category::kKeyboard: {
        // The key's usage is not in any field: it comes from current_, which ApplyCapturedKey
        // sets, and a blank key field means modifier only, with low 0.
        const uint8_t low = KeyText().isEmpty() ? 0 : current_.low;
        return with(KeyCode{assign::type::kKeyboard, assign::ModifierBitOfButton(GetModifier()), low});
    }
    case category::kMacro: {
        const int macro = Selected(c.macro);
        // With no macros, or none picked, the key keeps what it has.
        if (macro < 0 || MacroCount() == 0)
            return std::nullopt;
        const int mode = Selected(c.playMode);
        if (mode == assign::kRepeatCountItem)
            return with(KeyCode{assign::type::kMacroRepeat, static_cast<uint8_t>(macro),
                                static_cast<uint8_t>(NumberIn(c.cycleCount) & 0xFF)});
        // A mode outside the known play modes, such as -1 for no selection, falls back to 0.
        return with(KeyCode{assign::type::kMacro, static_cast<uint8_t>(macro),
                            static_cast<uint8_t>(mode >= 0 && mode < assign::kPlayModeCount ? mode : 0)});
    }
    case category::kRecoil: {
        const int gun = Selected(c.gun);
        if (gun < 0)
            return std::nullopt;
        return with(KeyCode{assign::type::kRecoil, static_cast<uint8_t>(gun), 0});
    }
    default:
        // The default category, and any number without a case, returns the key to its defaults.
        return defaults_;
    }
}

void CKeySetControlUI::SetCurrentAssignment(const KeyAssignment& assignment)
{
    // Only the stored value changes; the controls keep showing the old assignment until
    // ShowCurrent.
    current_ = assignment;
}

// --- controls ------------------------------------------------------------------------------------------

void CKeySetControlUI::SetKeyText(const QString& textId)
{
    // A non-empty argument is a text id handed to ui::SetControlText; an empty one clears the
    // field through SetControlPlainText.
    QLineEdit* edit = Bound().keyText;
    if (edit == nullptr)
        return;
    const QSignalBlocker quiet(edit);
    if (textId.isEmpty())
        ui::SetControlPlainText(edit, QString());
    else
        ui::SetControlText(edit, textId);
}

QString CKeySetControlUI::KeyText() const
{
    return controls_ && controls_->keyText ? controls_->keyText->text() : QString();
}

void CKeySetControlUI::SelectModifier(int button)
{
    Controls& c = Bound();
    // Every modifier's signals stay blocked until the function returns, because the blockers live
    // in this vector.
    std::vector<std::unique_ptr<QSignalBlocker>> quiet;
    for (QAbstractButton* modifier : c.modifiers)
        if (modifier != nullptr)
            quiet.push_back(std::make_unique<QSignalBlocker>(modifier));
    if (button >= 0 && button < assign::kModifierButtonCount && c.modifiers[static_cast<size_t>(button)]) {
        c.modifiers[static_cast<size_t>(button)]->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while all are cleared and then restored; -1, or a button the layout lacks, unchecks every
    // modifier.
    c.modifierGroup->setExclusive(false);
    for (QAbstractButton* modifier : c.modifiers)
        if (modifier != nullptr)
            modifier->setChecked(false);
    c.modifierGroup->setExclusive(true);
}

int CKeySetControlUI::GetModifier() const
{
    // checkedId gives the number of the checked modifier button, or -1 when none is checked.
    return controls_ ? controls_->modifierGroup->checkedId() : -1;
}

int CKeySetControlUI::SelectedCategory() const
{
    if (!controls_ || controls_->function == nullptr || controls_->function->currentIndex() < 0)
        return -1;
    // The category is the item's data, not its position.
    return controls_->function->currentData().toInt();
}

QList<int> CKeySetControlUI::OfferedCategories() const
{
    // The categories of the items that the current kind offers, in combo order (see
    // FillFunctionItems).
    QList<int> offered;
    if (!controls_ || controls_->function == nullptr)
        return offered;
    for (int item = 0; item < controls_->function->count(); ++item)
        if (ui::ComboRowOffered(controls_->function, item))
            offered.append(controls_->function->itemData(item).toInt());
    return offered;
}

void CKeySetControlUI::SetButtonsEnabled(bool enabled)
{
    for (const char* name : kEnabledButtons)
        if (QWidget* button = FindAs<QWidget>(this, QLatin1String(name)))
            button->setEnabled(enabled);
}

void CKeySetControlUI::ShowPanel(bool show)
{
    Controls& c = Bound();
    // The hint shows exactly when the editing layout does not.
    if (c.layout != nullptr)
        c.layout->setVisible(show);
    if (c.hint != nullptr)
        c.hint->setVisible(!show);
}

bool CKeySetControlUI::PanelShown() const
{
    // isHidden rather than isVisible, so the answer holds even while the page itself is hidden.
    return controls_ && controls_->layout != nullptr && !controls_->layout->isHidden();
}

// Applies a catalogue row caught by the key field; rows outside the table or of a non-keyboard
// type are refused. A modifier row only checks its button and blanks the key text, and any other
// key keeps the checked modifier (button 0 when none) and shows its name. current_ then takes the
// checked button's modifier bit and the row's low code.
bool CKeySetControlUI::ApplyCapturedKey(size_t row)
{
    if (row >= assign::kKeyboardKeys.size())
        return false;
    const assign::KeyboardKey& key = assign::kKeyboardKeys[row];
    if (key.code.type != assign::type::kKeyboard)
        return false;
    ShowCategory(category::kKeyboard);
    if (assign::IsModifierRow(row)) {
        SelectModifier(assign::ModifierButtonOfRow(row));
        SetKeyText({});
    } else {
        if (GetModifier() < 0)
            SelectModifier(0);
        SetKeyText(QString::fromUtf8(key.textId));
    }
    current_ =
        assign::WithCode(current_.keyIndex,
                         {assign::type::kKeyboard, assign::ModifierBitOfButton(GetModifier()), key.code.low});
    return true;
}

void CKeySetControlUI::NormaliseField(const QString& name)
{
    auto* field = FindAs<QLineEdit>(this, name);
    // Writes 0 into a blank number field so that what shows matches what NumberIn reads; the key
    // field is skipped because it holds key names.
    if (field != nullptr && field != Bound().keyText && field->text().trimmed().isEmpty())
        ShowNumber(field, 0);
}

// --- the user's choices --------------------------------------------------------------------------------

void CKeySetControlUI::FollowFunctionChoice()
{
    // Applies the function combo's current item as if the user had just chosen it.
    Controls& c = Bound();
    if (c.function != nullptr)
        OnFunctionChosen(c.function->currentIndex());
}

void CKeySetControlUI::OnFunctionChosen(int index)
{
    Controls& c = Bound();
    // Runs only when a function combo exists, since both the connection and FollowFunctionChoice
    // need one.
    const int chosen = index >= 0 ? c.function->itemData(index).toInt() : -1;
    // Heard twice for one choice (here and through the main window), the second changes nothing.
    if (c.pages != nullptr && chosen >= 0 && chosen < c.pages->count())
        c.pages->setCurrentIndex(chosen);
    // Choosing the keyboard category starts from a blank key and no modifier, so the next captured
    // key is what gets read.
    if (chosen == category::kKeyboard) {
        SetKeyText({});
        SelectModifier(-1);
    }
}

void CKeySetControlUI::OnPlayModeChosen(int index)
{
    // The cycle-count row shows only for the repeat-count item.
    if (QWidget* cycle = Bound().cycleLayout)
        cycle->setVisible(index == assign::kRepeatCountItem);
}

bool CKeySetControlUI::eventFilter(QObject* watched, QEvent* event)
{
    // Only the key field is handled here; events on every other object take the default path.
    const Controls* c = controls_.get();
    if (c == nullptr || watched != c->keyText.data())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept(); // every key goes to the field while it captures
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* press = static_cast<QKeyEvent*>(event);
    // A held key captures once; its auto-repeats are swallowed.
    if (press->isAutoRepeat())
        return true;
    // A key with no catalogue row, or one ApplyCapturedKey refuses, is swallowed without a
    // notification; an applied key's notification carries its row number.
    const std::optional<size_t> row = assign::KeyboardRowOfKeyEvent(*press);
    if (row && ApplyCapturedKey(*row))
        ui::SendNotify(c->keyText, ui::notify::kKeyCapture, static_cast<qintptr>(*row));
    return true; // nothing is typed into the field
}

} // namespace t47
