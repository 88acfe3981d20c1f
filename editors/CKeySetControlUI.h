#pragma once
// The key assignment panel: the function the key chosen on the device picture performs, picked
// from the function catalogue (KeyCatalogue.h) in the controls of "KeySetControl.xml". It turns an
// assignment into its controls and the controls back into an assignment; it sends nothing itself.
// The main window routes its buttons and hands the result to the device.
//
// It holds the pair being edited: the key's current assignment and its default. Showing never
// stores; ReadAssignment stores what the controls say as the new current assignment.
//
// Key capture: a key pressed while the key-name field has the focus is shown at once and reported
// as the notification "keycapture" (wParam: the keyboard-table row), for the receiver to store.

#include "profiles/ProfileRecords.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace t47 {

class CKeySetControlUI : public QWidget
{
    Q_OBJECT

  public:
    static constexpr char kClassName[] = "KeySetControl";
    static constexpr char kKeyNameEdit[] = "keyset_keyboard_text_edit";

    explicit CKeySetControlUI(QWidget* parent = nullptr);
    ~CKeySetControlUI() override;

    // --- set-up -----------------------------------------------------------------------------
    /// A keyboard (kind 1) is not offered the DPI and recoil-profile functions.
    void SetKeyDeviceKind(int kind);
    int KeyDeviceKind() const { return kind_; }
    /// Refills the macro combo; nothing selected.
    void SetMacroNames(const std::vector<std::string>& names);
    void AddMacroName(const std::string& name);
    void RemoveMacroName(int index);
    void RenameMacroName(int index, const std::string& name);
    int MacroCount() const;
    /// The name of the key being edited, as the picture shows it.
    void SetEditedKeyName(const QString& name);

    // --- the assignment -----------------------------------------------------------------------
    /// Stores the pair and shows the current assignment.
    void SetKeyAssignment(const KeyAssignment& current, const KeyAssignment& defaults);
    void ShowDefault();
    void ShowCurrent();
    /// The current assignment as the controls give it (stored as the current one), with the default.
    KeyAssignmentEntry ReadAssignment();
    /// Replaces the stored current assignment; the controls stay as they are.
    void SetCurrentAssignment(const KeyAssignment& assignment);
    KeyAssignmentEntry StoredAssignment() const { return {current_, defaults_}; }

    // --- controls -----------------------------------------------------------------------------
    /// A key name (a text id) in the key-name field; empty clears it.
    void SetKeyText(const QString& textId);
    QString KeyText() const;
    /// Modifier option button 0–4, or -1 for none.
    void SelectModifier(int button);
    int GetModifier() const;
    /// The category shown (user data of the selected function item), -1 without one.
    int SelectedCategory() const;
    /// The categories the function combo offers, in its order.
    QList<int> OfferedCategories() const;
    /// Shows the page of `category` and selects its item; false when no item carries it.
    bool ShowCategory(int category);
    void SetButtonsEnabled(bool enabled);
    /// Shows or hides the editing controls ("keyset_layout"); hidden, the panel says how to begin.
    void ShowPanel(bool show);
    bool PanelShown() const;

    /// A captured key, by its keyboard-table row: a modifier selects its option button and clears
    /// the key name, any other key shows its name beside the selected modifier. The current
    /// assignment becomes that key. False (and nothing changes) for a row that is no keyboard key.
    bool ApplyCapturedKey(size_t row);
    /// An edit left empty shows 0, the number it counts as.
    void NormaliseField(const QString& name);
    /// Shows the page of the category chosen in the function combo (and starts the keyboard-key
    /// page from an empty key), as the panel does when it hears the combo itself; for a reader
    /// of the combo's notification that may hear it first.
    void FollowFunctionChoice();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Controls;
    /// Finds the controls of the layout once they exist.
    Controls& Bound();
    void Show(const KeyAssignment& assignment);
    void ShowKeyboardKey(KeyAssignment& shown);
    void ShowMacro(const KeyAssignment& assignment, bool fixedCount);
    std::optional<KeyAssignment> ReadCategory(int category) const;
    void OnFunctionChosen(int index);
    void OnPlayModeChosen(int index);
    void FillFunctionItems();

    std::unique_ptr<Controls> controls_;
    KeyAssignment current_;
    KeyAssignment defaults_;
    int kind_ = 0;
};

} // namespace t47
