/*
 * Manages a folder of macros and shows one at a time: the name list mirrors the library file in
 * the folder, with each row holding its macro's guid, and the action list mirrors `recorder_`'s
 * rows index for index. Selecting a macro reads its file into the recorder through ShowEvents,
 * which rebuilds every action row. Moves, deletes, inserts and recorded hook events change
 * `recorder_.Rows()` first and then reshow the list rows at the same indexes. SaveMacro writes the
 * rows back to the macro's file. StartRecording locks the rest of the panel until StopRecording,
 * and controls are found lazily through Bound().
 */
#include "editors/CMacroControlUI.h"

#include "editors/PageControls.h"
#include "profiles/AtomicFile.h"
#include "profiles/JsonFileIO.h"
#include "profiles/MacroFile.h"
#include "profiles/MacroLibrary.h"
#include "profiles/TextHelpers.h"
#include "ui/CListContainerElementUI.h"
#include "ui/CListUI.h"
#include "ui/LanguageText.h"
#include "ui/SkinStyle.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>


#include <algorithm>
#include <array>

namespace t47 {
namespace {

using pagecontrols::FindAs;

constexpr char kRowName[] = "macro_action";
// Object name of the delay edit in each row; MakeRow sets it and ShowRow finds the edit by it, so
// the two must agree.
constexpr char kDelayEditName[] = "macro_delay";
// Style classes: the name label takes the keyboard or mouse class, the direction chip the down or
// up class, and the delay edit and a move event's chip the text class.
constexpr char kKeyStyle[] = "macro_label_keyboard_style";
constexpr char kMouseStyle[] = "macro_label_mouse_style";
constexpr char kDownStyle[] = "macro_label_down_style";
constexpr char kUpStyle[] = "macro_label_up_style";
constexpr char kTextStyle[] = "macro_label_text_style";
// Text ids for the direction chip of press and release events; unlike the names and numbers, they
// go through ui::SetControlText rather than the plain-text setter.
constexpr char kDownText[] = "macro_menu_down_text";
constexpr char kUpText[] = "macro_menu_up_text";
// AddMacro fills %1 with 1, 2, … until the result is not in the list, e.g. "macro_1" taken gives
// "macro_2".
constexpr char kNamePattern[] = "macro_%1";
/// A name a file brings along longer than this is not taken (the lists show names on one line).
constexpr int kLongestMacroName = 64;
// Digits allowed in a delay edit, both in the constant-delay field and in each row's edit.
constexpr int kDelayEditChars = 6;
constexpr int kDirectionWidth = 96;
constexpr int kDelayWidth = 72;
constexpr int kChipHeight = 22;
// Only a message equal to this takes its distance from the field chosen by `variant`; any other
// message is passed a distance of 0.
constexpr intptr_t kMoveMessage = 0x200;
// Shown in a distance field that is empty when the controls are first bound.
constexpr int kDefaultMoveDistance = 10;

/// Enabled while a macro is shown, disabled once the list is empty.
constexpr std::array<const char*, 7> kMacroControls = {
    "macro_action_layout", "mouse_move_layout",         "macro_btn_export",   "macro_btn_name_sub",
    "macro_btn_name_edit", "macro_tab_macrodelay_edit", "macro_btn_starredio"};
/// Off while recording: what they do waits until the recording ends.
constexpr std::array<const char*, 5> kRecordingLockedGroups = {"macro_name_edit_layout", "macro_name_buttons",
                                                               "macro_file_buttons", "mouse_move_layout",
                                                               "macro_footer_layout"};
// Indexed by `variant` in DistanceField: 0 reads mouse_x_left_edit, 1 mouse_x_right_edit, 2
// mouse_y_up_edit, 3 mouse_y_down_edit.
constexpr std::array<const char*, 4> kDistanceFields = {"mouse_x_left_edit", "mouse_x_right_edit",
                                                        "mouse_y_up_edit", "mouse_y_down_edit"};

// Uses the view's explicit size, so the text needs no terminating null.
QString Text(std::string_view id)
{
    return QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size()));
}

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// Sets the attribute on the widget and on every descendant present now; rows added later are not
// covered, which is why MakeRow repeats it while recording.
void SetMouseTransparent(QWidget* widget, bool transparent)
{
    if (widget == nullptr)
        return;
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
}

/// A row not yet shown takes its style class when it is first polished: thousands of rows arrive at
/// once from a file, and polishing each label twice costs seconds.
void SetRowStyle(QWidget* widget, const char* styleClass)
{
    // A polished widget is restyled at once; an unpolished one only gets the property, which its
    // first polish picks up.
    if (widget->testAttribute(Qt::WA_WState_Polished))
        ui::SetStyleClass(widget, QLatin1String(styleClass));
    else
        widget->setProperty(ui::kStyleClassProperty, QLatin1String(styleClass));
}

} // namespace

// Cached pointers to the layout's controls; QPointer turns null when a control is destroyed, which
// is what makes Bound() look them up again.
struct CMacroControlUI::Controls
{
    QPointer<ui::CListUI> names, actions;
    QPointer<QLineEdit> newName, constantDelay;
    QPointer<QAbstractButton> constantOption;
    QPointer<QWidget> start, stop, nameTab, actionTools, delayTools, captureNotice;
};

CMacroControlUI::CMacroControlUI(QWidget* parent) : QWidget(parent)
{
    // Lets a style sheet paint the background of this plain QWidget subclass.
    setAttribute(Qt::WA_StyledBackground);
}

CMacroControlUI::~CMacroControlUI()
{
    // Stops any control timers registered for this panel, such as the scroll timer
    // AfterRecordedRow sets.
    ui::ControlTimers::KillAll(this);
}

CMacroControlUI::Controls& CMacroControlUI::Bound() const
{
    // The layout adds the children after the panel is made: look them up at the first use after.
    if (!controls_ || controls_->names.isNull()) {
        controls_ = std::make_unique<Controls>();
        Controls& c = *controls_;
        c.names = FindAs<ui::CListUI>(this, QStringLiteral("macro_name_list"));
        c.actions = FindAs<ui::CListUI>(this, QStringLiteral("macro_action_list"));
        c.newName = FindAs<QLineEdit>(this, QStringLiteral("macro_edit_macroname"));
        c.constantDelay = FindAs<QLineEdit>(this, QStringLiteral("macro_fixed_time_edit"));
        c.constantOption = FindAs<QAbstractButton>(this, QStringLiteral("macro_check_time"));
        c.start = FindAs<QWidget>(this, QStringLiteral("macro_btn_starredio"));
        c.stop = FindAs<QWidget>(this, QStringLiteral("macro_btn_stopredio"));
        c.nameTab = FindAs<QWidget>(this, QStringLiteral("macro_name_tab"));
        c.actionTools = FindAs<QWidget>(this, QStringLiteral("macro_tab_macroaction_edit"));
        c.delayTools = FindAs<QWidget>(this, QStringLiteral("macro_tab_macrodelay_edit"));
        c.captureNotice = FindAs<QWidget>(this, QStringLiteral("macro_capture_notice"));
        // Adds a validator only when the edit has none, so binding again does not stack them; with
        // chars 6 the pattern accepts "" and "123456" but not "1234567" or "-1".
        const auto digits = [](QLineEdit* edit, int chars) {
            if (edit != nullptr && edit->validator() == nullptr)
                edit->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(chars)), edit));
        };
        digits(c.constantDelay, kDelayEditChars);
        // Only an empty field is seeded from the recorder, so a value the user typed survives
        // binding again.
        if (c.constantDelay != nullptr && c.constantDelay->text().isEmpty())
            c.constantDelay->setText(QString::number(recorder_.ConstantDelay()));
        // Distance fields take at most three digits, so 999 is the largest, and start at
        // kDefaultMoveDistance.
        for (const char* name : kDistanceFields) {
            QLineEdit* distance = FindAs<QLineEdit>(this, QLatin1String(name));
            digits(distance, 3);
            if (distance != nullptr && distance->text().isEmpty())
                distance->setText(QString::number(kDefaultMoveDistance));
        }
    }
    return *controls_;
}

ui::CListUI* CMacroControlUI::NameList() const
{
    return Bound().names;
}

ui::CListUI* CMacroControlUI::ActionList() const
{
    return Bound().actions;
}

// --- the macro list ------------------------------------------------------------------------------

void CMacroControlUI::SetMacroFolder(const std::filesystem::path& folder)
{
    folder_ = folder;
}

// Rebuilds the list from the library file; each row shows the name and keeps the guid as user
// data, and `names_` gets the names in the same order as the rows.
void CMacroControlUI::LoadMacroList()
{
    ui::CListUI* list = NameList();
    if (folder_.empty() || list == nullptr)
        return;
    list->RemoveAll();
    names_.clear();
    for (const MacroInfo& macro : MacroLibrary::Load(MacroLibrary::PathIn(folder_)).Macros()) {
        auto* row = new ui::CListLabelElementUI;
        ui::SetControlPlainText(row, QString::fromStdString(macro.name));
        row->SetUserData(QString::fromStdString(macro.guid));
        row->setFixedHeight(kRowHeight);
        list->Add(row);
        names_.push_back(macro.name);
    }
    // The first macro is shown at once: recording or inserting needs a macro to go into.
    if (list->GetCount() > 0)
        SelectMacro(0);
    else
        ShowEvents({});
    // With no macros, the controls that act on a shown macro are disabled.
    SetMacroControlsEnabled(list->GetCount() > 0);
}

int CMacroControlUI::MacroCount() const
{
    const ui::CListUI* list = NameList();
    return list != nullptr ? list->GetCount() : 0;
}

int CMacroControlUI::GetSelectedMacroIndex() const
{
    const ui::CListUI* list = NameList();
    // -1 for an empty list; otherwise whatever the list reports as selected.
    return list != nullptr && list->GetCount() > 0 ? list->GetCurSel() : -1;
}

bool CMacroControlUI::SelectMacro(int index)
{
    ui::CListUI* list = NameList();
    if (list == nullptr || index < 0 || index >= list->GetCount())
        return false;
    list->SelectItem(index, false);
    // Selecting alone loads nothing; ShowSelectedMacro reads the macro's file into the action
    // list.
    ShowSelectedMacro();
    return true;
}

std::string CMacroControlUI::SelectedGuid() const
{
    const int index = GetSelectedMacroIndex();
    // The guid comes from the selected row's user data; no selection, or a row of another type,
    // gives an empty string.
    const auto* row =
        index >= 0 ? qobject_cast<ui::CListContainerElementUI*>(NameList()->GetItemAt(index)) : nullptr;
    return row != nullptr ? Utf8(row->GetUserData()) : std::string();
}

void CMacroControlUI::ShowSelectedMacro()
{
    // Without a selection the action list is emptied; a selected row without a guid leaves the
    // shown events as they are.
    if (GetSelectedMacroIndex() < 0) {
        ShowEvents({});
        return;
    }
    const std::string guid = SelectedGuid();
    if (guid.empty())
        return;
    SetMacroControlsEnabled(true);
    const std::filesystem::path file = MacroLibrary::MacroFilePath(folder_, guid);
    // An empty path shows no events rather than reading a file.
    ShowEvents(file.empty() ? std::vector<MacroEvent>{} : ReadMacroEvents(file));
}

std::string CMacroControlUI::AddMacro(const QString& wanted)
{
    ui::CListUI* list = NameList();
    // Nothing is added without a list or folder, or when the list already holds kMaxMacros names;
    // the empty return tells the caller.
    if (list == nullptr || folder_.empty() || list->GetCount() >= kMaxMacros)
        return {};
    const auto taken = [list](const QString& name) {
        for (int i = 0; i < list->GetCount(); ++i)
            if (ui::GetControlText(list->GetItemAt(i)).compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // A name is trimmed, dropped when over 64 characters, and replaced when empty or already in
    // the list in any letter case: wanted "  Foo " becomes "Foo", and a taken "foo" becomes
    // "macro_1".
    QString name = wanted.trimmed();
    if (name.size() > kLongestMacroName)
        name.clear();
    for (int n = 1; name.isEmpty() || taken(name); ++n)
        name = QString::fromLatin1(kNamePattern).arg(n);

    // Errors here are ignored; a folder that cannot be made shows up as a failed Save below.
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    MacroLibrary library = MacroLibrary::Load(MacroLibrary::PathIn(folder_));
    const MacroInfo added = library.Add(Utf8(name));
    // The library is saved before the row is added, so a failed save leaves the list unchanged.
    if (!library.Save(MacroLibrary::PathIn(folder_)))
        return {};
    auto* row = new ui::CListLabelElementUI;
    ui::SetControlPlainText(row, name);
    row->SetUserData(QString::fromStdString(added.guid));
    row->setFixedHeight(kRowHeight);
    list->Add(row);
    names_.push_back(added.name);
    // The new macro becomes the selected last row; ImportMacro relies on this to find its guid.
    SelectMacro(list->GetCount() - 1);
    return added.name;
}

int CMacroControlUI::DeleteMacro()
{
    ui::CListUI* list = NameList();
    const int index = GetSelectedMacroIndex();
    if (list == nullptr || index < 0)
        return -1;
    MacroLibrary library = MacroLibrary::Load(MacroLibrary::PathIn(folder_));
    // Removes by position, so the library's order must match the list's rows.
    library.Remove(index);
    // The list goes first: a macro whose file stays behind is harmless, a list naming a deleted
    // file shows an empty macro.
    if (!library.Save(MacroLibrary::PathIn(folder_)))
        return -1;
    // The guid is read while the selected row still exists, before RemoveAt below.
    if (const std::filesystem::path file = MacroLibrary::MacroFilePath(folder_, SelectedGuid());
        !file.empty()) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
    list->RemoveAt(index);
    if (static_cast<size_t>(index) < names_.size())
        names_.erase(names_.begin() + index);
    // The list is cleared first so no deleted macro's events stay shown if nothing is selected
    // after.
    ShowEvents({});
    if (list->GetCount() > 0) {
        SelectMacro(0);
    } else {
        SetMacroControlsEnabled(false);
    }
    return index;
}

std::pair<std::string, int> CMacroControlUI::RenameMacro()
{
    ui::CListUI* list = NameList();
    const int index = GetSelectedMacroIndex();
    if (list == nullptr || index < 0)
        return {{}, -1};
    QLineEdit* edit = Bound().newName;
    const QString name = edit != nullptr ? edit->text() : QString();
    // Returns kBlankName with -1 for a blank name, empty with the index when the name is taken,
    // empty with -1 when the library fails, else the new name with the index.
    if (IsBlank(Utf8(name)))
        return {kBlankName, -1};
    // The selected row is compared too, so renaming "Foo" to "foo" counts as taken and changes
    // nothing.
    for (int i = 0; i < list->GetCount(); ++i)
        if (ui::GetControlText(list->GetItemAt(i)).compare(name, Qt::CaseInsensitive) == 0)
            return {{}, index};
    MacroLibrary library = MacroLibrary::Load(MacroLibrary::PathIn(folder_));
    if (!library.Rename(index, Utf8(name)) || !library.Save(MacroLibrary::PathIn(folder_)))
        return {{}, -1};
    ui::SetControlPlainText(list->GetItemAt(index), name);
    if (static_cast<size_t>(index) < names_.size())
        names_[static_cast<size_t>(index)] = Utf8(name);
    // The edit is cleared only after a successful rename, so a rejected name stays for the user to
    // correct.
    edit->clear();
    return {Utf8(name), index};
}

bool CMacroControlUI::SaveMacro()
{
    const int index = GetSelectedMacroIndex();
    const std::string guid = SelectedGuid();
    const std::filesystem::path file = MacroLibrary::MacroFilePath(folder_, guid);
    if (index < 0 || guid.empty() || file.empty())
        return false;
    MacroFile macro;
    // The stored name is the row's shown text, and the stored events are the recorder's rows as
    // they are now.
    macro.name = Utf8(ui::GetControlText(NameList()->GetItemAt(index)));
    macro.guid = guid;
    std::vector<MacroEvent>& rows = recorder_.Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        // An empty delay is 0; every delay is stored in its plain decimal form.
        const std::string normal = std::to_string(ParseMacroDelay(rows[i].delay));
        // Rows whose text differs from the normal form are rewritten in place and reshown, so list
        // and file agree after saving.
        if (normal != rows[i].delay) {
            rows[i].delay = normal;
            ShowRow(static_cast<int>(i));
        }
    }
    macro.events = rows;
    return WriteMacroFile(file, macro);
}

bool CMacroControlUI::ExportMacro(const std::filesystem::path& path)
{
    const std::filesystem::path file = MacroLibrary::MacroFilePath(folder_, SelectedGuid());
    if (path.empty() || file.empty())
        return false;
    // A macro never saved has no file yet: it is written as shown, so that there is one to copy.
    if (!std::filesystem::exists(file) && !SaveMacro())
        return false;
    return CopyFileAtomically(file, path);
}

std::string CMacroControlUI::ImportMacro(const std::filesystem::path& path)
{
    if (path.empty() || MacroCount() >= kMaxMacros)
        return {};
    // Read before anything is added: a file that cannot be read or is no macro adds nothing.
    const std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes || !IsMacroDocument(*bytes))
        return {};
    // The name the macro was saved under comes with it.
    const Json::Value carried = ParseJsonText(*bytes)["MacroName"];
    const std::string name = AddMacro(carried.isString() ? QString::fromStdString(carried.asString()) : QString());
    // AddMacro selected the new macro, so the selection's guid names the file to fill.
    const std::filesystem::path file = MacroLibrary::MacroFilePath(folder_, SelectedGuid());
    if (name.empty() || file.empty())
        return {};
    if (!WriteFileAtomically(file, *bytes))
        return name; // the macro is there, empty, as a failed save would leave it
    // Reloads the events from the file just written.
    ShowSelectedMacro();
    return name;
}

void CMacroControlUI::SetMacroControlsEnabled(bool enabled)
{
    // Looked up on each call, not cached in Bound().
    for (const char* name : kMacroControls)
        if (QWidget* control = FindAs<QWidget>(this, QLatin1String(name)))
            control->setEnabled(enabled);
}

// --- the events shown ------------------------------------------------------------------------------

QWidget* CMacroControlUI::MakeRow()
{
    // Builds a row whose direct children are the name label, the direction label and the delay
    // edit, in that order; ShowRow finds the labels by that order.
    auto* row = new ui::CListContainerElementUI;
    row->setObjectName(QLatin1String(kRowName));
    row->setFixedHeight(kRowHeight);
    auto* columns = new QHBoxLayout(row);
    columns->setContentsMargins(12, 0, 8, 0);
    columns->setSpacing(8);
    auto* name = new QLabel(row);
    auto* direction = new QLabel(row);
    direction->setFixedSize(kDirectionWidth, kChipHeight);
    direction->setAlignment(Qt::AlignCenter);
    auto* delay = new QLineEdit(row);
    delay->setObjectName(QLatin1String(kDelayEditName));
    delay->setMaxLength(kDelayEditChars);
    delay->setFixedSize(kDelayWidth, kChipHeight + 2);
    delay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    delay->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), delay));
    SetRowStyle(delay, kTextStyle);
    columns->addWidget(name, 1);
    columns->addWidget(direction);
    columns->addWidget(delay);
    // The event follows what is typed; leaving the edit saves (the main window's "killfocus").
    connect(delay, &QLineEdit::textEdited, this, [this, row](const QString& text) {
        const int index = ActionList() != nullptr ? ActionList()->GetItemIndex(row) : -1;
        if (index >= 0 && static_cast<size_t>(index) < recorder_.Rows().size())
            recorder_.Rows()[static_cast<size_t>(index)].delay = Utf8(text);
    });
    // A row made while recording gets the transparency Lock gave the rows that existed then.
    if (IsRecording())
        SetMouseTransparent(row, true);
    return row;
}

void CMacroControlUI::ShowRow(int index)
{
    ui::CListUI* list = ActionList();
    // `index` must be valid for both the recorder's rows and the list's rows.
    if (list == nullptr || index < 0 || static_cast<size_t>(index) >= recorder_.Rows().size())
        return;
    QWidget* row = list->GetItemAt(index);
    if (row == nullptr)
        return;
    const MacroEvent& event = recorder_.Rows()[static_cast<size_t>(index)];
    const QList<QLabel*> labels = row->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    auto* delay = row->findChild<QLineEdit*>(QLatin1String(kDelayEditName));
    // A row without both labels and the delay edit is left as it is.
    if (labels.size() < 2 || delay == nullptr)
        return;
    QLabel* name = labels[0];
    QLabel* direction = labels[1];
    SetRowStyle(name, hook::IsMouseEvent(event) ? kMouseStyle : kKeyStyle);
    ui::SetControlText(name, Text(hook::MacroEventTextId(event)));
    // A move event shows `event.button` as a number in the direction chip; any other event shows
    // press for "down" and release for every other action.
    if (hook::IsMoveEvent(event)) {
        SetRowStyle(direction, kTextStyle);
        ui::SetControlPlainText(direction, QString::number(event.button));
    } else {
        const bool press = event.action == "down";
        SetRowStyle(direction, press ? kDownStyle : kUpStyle);
        ui::SetControlText(direction, QLatin1String(press ? kDownText : kUpText));
    }
    // What the user is typing stays as typed (the event follows it already).
    if (!delay->hasFocus())
        delay->setText(QString::number(ParseMacroDelay(event.delay)));
}

void CMacroControlUI::ShowRows(int from, int to)
{
    // Both bounds are inclusive and `from` is clamped to 0; indexes past the rows are skipped by
    // ShowRow, so ShowRows(-1, 1) shows rows 0 and 1.
    for (int i = std::max(from, 0); i <= to; ++i)
        ShowRow(i);
}

void CMacroControlUI::InsertRow(int at)
{
    ui::CListUI* list = ActionList();
    if (list == nullptr)
        return;
    // The recorder must already hold the event at `at`, since ShowRow reads it from there.
    list->AddAt(MakeRow(), at);
    ShowRow(at);
}

void CMacroControlUI::ShowEvents(std::vector<MacroEvent> events)
{
    ui::CListUI* list = ActionList();
    // The recorder takes the events even when there is no list to show them.
    recorder_.SetRows(std::move(events));
    if (list == nullptr)
        return;
    // Thousands of rows may arrive at once from a file. Each row that appears in a shown list lays
    // the whole list out again; behind the hidden content they appear at no cost, and the list is
    // laid out once when the content shows again.
    QWidget* content = list->widget();
    const bool contentShown = content != nullptr && !content->isHidden();
    if (content != nullptr)
        content->hide();
    list->RemoveAll();
    for (size_t i = 0; i < recorder_.Rows().size(); ++i) {
        QWidget* row = MakeRow();
        list->Add(row);
        ShowRow(static_cast<int>(i)); // styled before its first polish
        row->show();
    }
    // Content that was hidden before stays hidden.
    if (contentShown)
        content->show();
}

int CMacroControlUI::SelectedEvent() const
{
    const ui::CListUI* list = ActionList();
    return list != nullptr ? list->GetCurSel() : -1;
}

void CMacroControlUI::SelectEvent(int row)
{
    SelectRow(row);
}

void CMacroControlUI::SelectRow(int row)
{
    // The list shows the recorder's selection rather than `row`, so the two agree whatever the
    // recorder makes of `row`, e.g. -1 clears it.
    recorder_.Select(row);
    if (ui::CListUI* list = ActionList())
        list->SelectItem(recorder_.Selected(), false);
}

void CMacroControlUI::MoveEventUp()
{
    const int s = SelectedEvent();
    if (s <= 0)
        return;
    // The list's row widgets stay in place; only the two events swap and their rows are shown
    // again.
    std::swap(recorder_.Rows()[static_cast<size_t>(s)], recorder_.Rows()[static_cast<size_t>(s - 1)]);
    ShowRows(s - 1, s);
    SelectRow(s - 1);
}

void CMacroControlUI::MoveEventDown()
{
    const int s = SelectedEvent();
    if (s < 0 || static_cast<size_t>(s) + 1 >= recorder_.Rows().size())
        return;
    std::swap(recorder_.Rows()[static_cast<size_t>(s)], recorder_.Rows()[static_cast<size_t>(s + 1)]);
    ShowRows(s, s + 1);
    SelectRow(s + 1);
}

void CMacroControlUI::MoveEventToTop()
{
    const int s = SelectedEvent();
    if (s <= 0)
        return;
    std::vector<MacroEvent>& rows = recorder_.Rows();
    // Rotating moves the selected event to the front: A B C D with s = 2 becomes C A B D, so rows
    // 0 to 2 change.
    std::rotate(rows.begin(), rows.begin() + s, rows.begin() + s + 1);
    ShowRows(0, s);
    SelectRow(0);
}

void CMacroControlUI::MoveEventToBottom()
{
    const int s = SelectedEvent();
    std::vector<MacroEvent>& rows = recorder_.Rows();
    if (s < 0 || static_cast<size_t>(s) + 1 >= rows.size())
        return;
    // A B C D with s = 1 becomes A C D B; rows s to the last change.
    std::rotate(rows.begin() + s, rows.begin() + s + 1, rows.end());
    const int last = static_cast<int>(rows.size()) - 1;
    ShowRows(s, last);
    SelectRow(last);
}

void CMacroControlUI::DeleteEvent()
{
    const int s = SelectedEvent();
    ui::CListUI* list = ActionList();
    if (s < 0 || list == nullptr || static_cast<size_t>(s) >= recorder_.Rows().size())
        return;
    // The event and its row go at the same index, keeping list and rows aligned; the selection is
    // cleared.
    recorder_.Rows().erase(recorder_.Rows().begin() + s);
    list->RemoveAt(s);
    SelectRow(-1);
}

void CMacroControlUI::DeleteAllEvents()
{
    ShowEvents({});
}

int CMacroControlUI::DistanceField(int variant) const
{
    if (variant < 0 || variant >= static_cast<int>(kDistanceFields.size()))
        return 0;
    const auto* edit = FindAs<QLineEdit>(this, QLatin1String(kDistanceFields[static_cast<size_t>(variant)]));
    // An empty field gives 0, as does a variant out of range.
    return edit != nullptr ? edit->text().toInt() : 0;
}

void CMacroControlUI::InsertMouseEvent(intptr_t message, int variant)
{
    const std::optional<MacroEvent> made =
        hook::InsertedMouseEvent(message, variant, message == kMoveMessage ? DistanceField(variant) : 0);
    if (!made || ActionList() == nullptr || recorder_.Rows().size() >= hook::kMaxMacroRows)
        return;
    MacroEvent event = *made;
    // Inserted events take the constant delay as their delay.
    event.delay = std::to_string(recorder_.ConstantDelay());
    std::vector<MacroEvent>& rows = recorder_.Rows();
    // The first event of an empty macro goes at 0 and leaves nothing selected.
    if (rows.empty()) {
        rows.push_back(event);
        InsertRow(0);
        SelectRow(-1);
        return;
    }
    // Inserts after the selected event, or after row 0 when nothing is selected: with three rows
    // and no selection it lands at 1.
    const int after = std::max(SelectedEvent(), 0);
    const int at = after + 1;
    rows.insert(rows.begin() + at, event);
    InsertRow(at);
    SelectRow(at);
}

// --- recording ---------------------------------------------------------------------------------------

bool CMacroControlUI::UseConstantDelay() const
{
    const QAbstractButton* option = Bound().constantOption;
    return option != nullptr && option->isChecked();
}

void CMacroControlUI::StartRecording(hook::DelayMode mode, bool captureIsGlobal)
{
    Controls& c = Bound();
    if (mode == hook::DelayMode::Constant && c.constantDelay != nullptr) {
        const QString typed = c.constantDelay->text();
        // The recorder limits the typed value; an empty field counts as 0, and when the result's
        // text differs from what was typed, e.g. "" becomes "0", the field shows it with the
        // cursor at the end.
        const int limited = recorder_.SetConstantDelay(typed.isEmpty() ? 0 : typed.toLongLong());
        if (typed != QString::number(limited)) {
            c.constantDelay->setText(QString::number(limited));
            c.constantDelay->setCursorPosition(static_cast<int>(c.constantDelay->text().size()));
        }
    }
    // Recording starts from the list's current selection.
    recorder_.Select(SelectedEvent());
    recorder_.Start(mode);
    // The notice shows only when capture is not global and is hidden again by StopRecording.
    if (c.captureNotice != nullptr)
        c.captureNotice->setVisible(!captureIsGlobal);
    Lock(true);
}

void CMacroControlUI::StopRecording()
{
    recorder_.Stop();
    Lock(false);
    if (QWidget* notice = Bound().captureNotice)
        notice->setVisible(false);
}

void CMacroControlUI::Lock(bool locked)
{
    Controls& c = Bound();
    // The name tab and action rows ignore the mouse rather than being disabled; tools and groups
    // are disabled, and the start button swaps with the stop button.
    SetMouseTransparent(c.nameTab, locked);
    SetMouseTransparent(c.actions, locked);
    if (c.actionTools != nullptr)
        c.actionTools->setEnabled(!locked);
    if (c.delayTools != nullptr)
        c.delayTools->setEnabled(!locked);
    for (const char* name : kRecordingLockedGroups)
        if (QWidget* group = FindAs<QWidget>(this, QLatin1String(name)))
            group->setEnabled(!locked);
    if (c.start != nullptr)
        c.start->setVisible(!locked);
    if (c.stop != nullptr)
        c.stop->setVisible(locked);
}

void CMacroControlUI::OnKeyHookEvent(int mode, intptr_t wParam, intptr_t lParam)
{
    // `lParam` must point to a hook::KeyHookRecord; zero is ignored, as are all events while not
    // recording.
    if (!IsRecording() || lParam == 0)
        return;
    // The row count before the event lets AfterRecordedRow tell an inserted row from a changed
    // one.
    const size_t before = recorder_.Rows().size();
    recorder_.Select(SelectedEvent());
    AfterRecordedRow(
        recorder_.OnKeyHookEvent(mode, wParam, *reinterpret_cast<const hook::KeyHookRecord*>(lParam)),
        before);
}

void CMacroControlUI::OnMouseHookEvent(int mode, intptr_t wParam, intptr_t lParam)
{
    if (!IsRecording() || lParam == 0)
        return;
    // The stop button's screen rectangle is handed to the recorder with each mouse event, so it
    // has the button's current position even after the window moves.
    if (QWidget* stop = Bound().stop) {
        const QPoint origin = stop->mapToGlobal(QPoint(0, 0));
        recorder_.SetStopButton(
            {origin.x(), origin.y(), origin.x() + stop->width(), origin.y() + stop->height()});
    }
    const size_t before = recorder_.Rows().size();
    recorder_.Select(SelectedEvent());
    AfterRecordedRow(
        recorder_.OnMouseHookEvent(mode, wParam, *reinterpret_cast<const hook::MouseHookRecord*>(lParam)),
        before);
}

// `changed` is the index the recorder inserted or changed; no index means the event left the rows
// as they were.
void CMacroControlUI::AfterRecordedRow(std::optional<size_t> changed, size_t rowsBefore)
{
    if (!changed)
        return;
    const int at = static_cast<int>(*changed);
    // More rows than before means a row was inserted at `at`, so a list row is made for it;
    // otherwise only row `at` is reshown.
    if (recorder_.Rows().size() > rowsBefore) {
        InsertRow(at);
        // The row before the new one took the delay up to it.
        ShowRows(at - 1, at + 1);
        if (ui::CListUI* list = ActionList())
            list->SelectItem(recorder_.Selected(), false);
        // Scrolling waits for the timer, by which time the new row is in the list's layout.
        ui::ControlTimers::Set(this, kScrollTimerId, kScrollTimerMs);
    } else {
        ShowRow(at);
    }
}

bool CMacroControlUI::StopButtonContains(int x, int y) const
{
    const QWidget* stop = Bound().stop;
    // A hidden stop button, as outside recording, contains no point.
    if (stop == nullptr || !stop->isVisible())
        return false;
    const QPoint origin = stop->mapToGlobal(QPoint(0, 0));
    return hook::ScreenRect{origin.x(), origin.y(), origin.x() + stop->width(), origin.y() + stop->height()}
        .Contains(x, y);
}

void CMacroControlUI::OnControlTimer(int timerId)
{
    if (timerId != kScrollTimerId)
        return;
    // Killed on its first tick, so each Set gives one scroll to the list's current selection.
    ui::ControlTimers::Kill(this, kScrollTimerId);
    if (ui::CListUI* list = ActionList(); list != nullptr && list->GetCurSel() >= 0)
        list->EnsureVisible(list->GetCurSel());
}

} // namespace t47
