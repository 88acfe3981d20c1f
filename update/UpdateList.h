#pragma once
// The settings window's update list as data: one row per catalogue row with its state (0…8), its
// tick and the window's update status (0…4). The window draws it; the check's results, the user's
// ticks and the outside installer's progress messages change it. UI thread only.

#include "update/UpdateAnswer.h"
#include "update/UpdateCatalogue.h"

#include <cstdint>
#include <vector>

namespace t47 {

/// Row states (the list row's look follows them).
namespace update_state {
inline constexpr int kCurrent = 0;
inline constexpr int kNeeded = 1;
inline constexpr int kNeededAgain = 2;
inline constexpr int kWaiting = 3;
inline constexpr int kDownloading = 4;
inline constexpr int kDownloaded = 5;
inline constexpr int kInstalling = 6;
inline constexpr int kUpdated = 7;
inline constexpr int kFailed = 8;
} // namespace update_state

/// The window's update status.
namespace update_status {
inline constexpr int kChecking = 0;
inline constexpr int kAvailable = 1;
inline constexpr int kNoInformation = 2;
inline constexpr int kUpdating = 3;
inline constexpr int kUpToDate = 4;
} // namespace update_status

/// The installer's messages: wParam 4 carries progress in lParam, 1 ends the current row.
inline constexpr int64_t kInstallProgress = 4;
inline constexpr int64_t kInstallRowDone = 1;

struct UpdateListRow
{
    UpdateCatalogueRow source;
    UpdateInfo info;
    int state = update_state::kUpdated;
    bool checked = false;
    bool checkEnabled = false;
    bool checkDone = false; ///< the server's result for this row has arrived
    int progress = 0;
};

class UpdateList
{
  public:
    /// What an installer message changed.
    enum class InstallEffect { None, Progress, RowDone };

    /// First pass: a row per catalogue row, nothing available yet; status "checking".
    void Begin(std::vector<UpdateCatalogueRow> rows);
    /// Second pass for one row: its result (state 1 or 7), check box disabled until the end.
    void ApplyResult(size_t index, const UpdateInfo& info);
    /// Third pass: rows that need an update are ticked and enabled, the rest disabled; then the
    /// status: available, else up to date when every row was answered, else no information.
    void Finish();

    /// The user ticks or clears a row; false when the row cannot be ticked.
    bool SetChecked(size_t index, bool checked);
    bool AnyTicked() const;
    /// The user confirms the update: ticked rows that need one wait for the installer, the
    /// others can no longer be ticked. True when a row is waiting.
    bool ConfirmUpdate();

    /// An installer message (wParam, lParam). `row` receives the index of the row it concerns.
    InstallEffect OnInstallerMessage(int64_t wParam, int64_t lParam, size_t* row = nullptr);

    /// While an installation runs the window must stay open: a row downloading or installing, or
    /// waiting its turn once the installer has started.
    bool RefusesClose() const;

    /// The server answered at least one row (the last-check date is worth keeping).
    bool AnsweredAny() const;
    bool CheckFinished() const { return finished_; }
    int Status() const { return status_; }
    const std::vector<UpdateListRow>& Rows() const { return rows_; }

  private:
    int CurrentInstallRow() const;
    void AfterRowInstalled();

    std::vector<UpdateListRow> rows_;
    int status_ = update_status::kChecking;
    bool finished_ = false;
    bool installerStarted_ = false;
};

} // namespace t47
