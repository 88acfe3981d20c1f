#pragma once
// The macro editor of the keyboard's and the mouse's page ("MacroControl.xml"): the device's macro
// list ("macro.config") and the events of the macro shown (its Guid + ".mac"), recorded from the
// captured keys and buttons or inserted by hand, moved, deleted and given new delays. It reads and
// writes the macro files itself; the main window wraps it in confirmations, keeps the key panel's
// macro names and the keys that play macros in step, and writes the macro image to the device.
//
// The events live in a MacroRecorder (which also places recorded events); "macro_action_list"
// shows them, one "macro_action" row each (name label, direction label, delay edit "macro_delay").

#include "hook/MacroRecorder.h"

#include "ui/ControlTimers.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;

namespace t47 {

namespace ui {
class CListUI;
}

class CMacroControlUI : public QWidget, public ui::ControlTimerTarget
{
    Q_OBJECT

  public:
    static constexpr char kClassName[] = "MacroControl";
    /// The panel's element name in the page layouts.
    static constexpr char kPanelName[] = "MacroControlItem";
    static constexpr int kMaxMacros = 50;
    static constexpr int kRowHeight = 30;
    /// Scrolls the event list to the selected row, 50 ms after a recorded row was added.
    static constexpr int kScrollTimerId = 4101;
    static constexpr int kScrollTimerMs = 50;
    /// What RenameMacro returns for a blank name: the main window ignores it.
    static constexpr char kBlankName[] = "IsEmpty";

    explicit CMacroControlUI(QWidget* parent = nullptr);
    ~CMacroControlUI() override;

    // --- the macro list ------------------------------------------------------------------------
    void SetMacroFolder(const std::filesystem::path& folder);
    const std::filesystem::path& MacroFolder() const { return folder_; }
    /// Reads "macro.config" into the list; nothing while the folder is empty.
    void LoadMacroList();
    std::vector<std::string> GetMacroNames() const { return names_; }
    int MacroCount() const;
    /// The selected macro's position, -1 when none is selected.
    int GetSelectedMacroIndex() const;
    /// Selects macro `index` and shows its events; false for a position out of range.
    bool SelectMacro(int index);
    /// Shows the events of the selected macro (an empty list without a selection).
    void ShowSelectedMacro();
    /// Adds a macro named `wanted` (when given and no other macro has that name in any letter
    /// case), else "macro_N" with the first free N; selected and saved in the list. Empty when 50
    /// exist.
    std::string AddMacro(const QString& wanted = {});
    /// Deletes the selected macro and its file; its position, or -1 without a selection.
    int DeleteMacro();
    /// Gives the selected macro the name typed in "macro_edit_macroname": (name, index) when done;
    /// (kBlankName, -1) for a blank name; (empty, index) when a macro has that name already;
    /// (empty, -1) without a selection.
    std::pair<std::string, int> RenameMacro();
    /// Writes the events shown into the selected macro's file.
    bool SaveMacro();
    /// Copies the selected macro's file byte for byte to `path`; false when there was nothing to
    /// copy or the copy failed.
    bool ExportMacro(const std::filesystem::path& path);
    /// A new macro whose file is a byte-for-byte copy of `path`, under the name the file carries
    /// when it is free; its name, or empty when the list is full or the file is no macro file
    /// (nothing is added then).
    std::string ImportMacro(const std::filesystem::path& path);
    /// The Guid of the selected macro; empty without one.
    std::string SelectedGuid() const;

    // --- the events shown ------------------------------------------------------------------------
    const std::vector<MacroEvent>& Events() const { return recorder_.Rows(); }
    int SelectedEvent() const;
    void SelectEvent(int row);
    void MoveEventUp();
    void MoveEventDown();
    void MoveEventToTop();
    void MoveEventToBottom();
    void DeleteEvent();
    void DeleteAllEvents();
    /// A mouse button (message and X-button variant) or a move (0x200; variant 0 left, 1 right,
    /// 2 up, 3 down, the distance from its field) after the selected event.
    void InsertMouseEvent(intptr_t message, int variant);

    // --- recording ---------------------------------------------------------------------------
    /// Whether "macro_check_time" (record with the constant delay) is selected.
    bool UseConstantDelay() const;
    int ConstantDelay() const { return recorder_.ConstantDelay(); }
    /// Stores the delay mode (a constant delay is read from its field first) and locks the panel
    /// against the user. `captureIsGlobal` false: the panel says that only what reaches this
    /// program's window is recorded.
    void StartRecording(hook::DelayMode mode, bool captureIsGlobal = true);
    void StopRecording();
    bool IsRecording() const { return recorder_.Recording(); }
    void OnKeyHookEvent(int mode, intptr_t wParam, intptr_t lParam);
    void OnMouseHookEvent(int mode, intptr_t wParam, intptr_t lParam);
    /// Whether a screen point lies on the stop button (its click ends the recording).
    bool StopButtonContains(int x, int y) const;

    void OnControlTimer(int timerId) override;

  private:
    struct Controls;
    Controls& Bound() const;
    ui::CListUI* NameList() const;
    ui::CListUI* ActionList() const;
    void SetMacroControlsEnabled(bool enabled);
    bool SaveList(const std::vector<std::pair<int, std::string>>& renamed = {});

    QWidget* MakeRow();
    void ShowRow(int row);
    void ShowRows(int from, int to);
    void InsertRow(int at);
    void ShowEvents(std::vector<MacroEvent> events);
    void SelectRow(int row);
    void AfterRecordedRow(std::optional<size_t> changed, size_t rowsBefore);
    void Lock(bool locked);
    int DistanceField(int variant) const;

    std::filesystem::path folder_;
    std::vector<std::string> names_;
    hook::MacroRecorder recorder_;
    mutable std::unique_ptr<Controls> controls_;
};

} // namespace t47
