/*
 * Keeps the update list's rows and status through the check and then the outside installer's
 * messages. Begin fills first-pass values, ApplyResult sets answered rows, and Finish ticks the
 * rows still needing an update and chooses the status. The user's ticks and ConfirmUpdate then
 * mark rows waiting. OnInstallerMessage moves the first running row through installing to updated,
 * and reopens the ticks once no ticked row is left.
 */
#include "update/UpdateList.h"

namespace t47 {
namespace {

bool NeedsUpdate(int state)
{
    return state == update_state::kNeeded || state == update_state::kNeededAgain;
}

bool InstallRunning(int state)
{
    return state >= update_state::kWaiting && state <= update_state::kInstalling;
}

} // namespace

void UpdateList::Begin(std::vector<UpdateCatalogueRow> rows)
{
    rows_.clear();
    for (UpdateCatalogueRow& source : rows) {
        UpdateListRow row;
        // The state keeps its kUpdated default, so Finish does not tick a row whose result never
        // arrives.
        row.info = FirstPassInfo(source);
        row.source = std::move(source);
        rows_.push_back(std::move(row));
    }
    status_ = update_status::kChecking;
    finished_ = false;
    installerStarted_ = false;
}

void UpdateList::ApplyResult(size_t index, const UpdateInfo& info)
{
    if (index >= rows_.size())
        return;
    UpdateListRow& row = rows_[index];
    row.info = info;
    // Any status but 1, such as a first-pass result with NoAnswer, makes the row kUpdated.
    row.state = info.status == kUpdateStatusNeeded ? update_state::kNeeded : update_state::kUpdated;
    row.checkEnabled = false;
    row.checkDone = true;
}

void UpdateList::Finish()
{
    bool ticked = false;
    for (UpdateListRow& row : rows_) {
        // After the check only kNeeded rows are pending, and those are ticked and enabled.
        const bool pending = row.state != update_state::kUpdated && row.state != update_state::kCurrent;
        row.checkEnabled = pending;
        row.checked = pending;
        ticked = ticked || pending;
    }
    // Nothing newer: "no information" only when no row at all got an answer. A row that could not
    // be checked says so itself, and the status names the date of the check that did answer.
    status_ = ticked ? update_status::kAvailable
                     : (AnsweredAny() ? update_status::kUpToDate : update_status::kNoInformation);
    finished_ = true;
}

bool UpdateList::SetChecked(size_t index, bool checked)
{
    // Disabled rows refuse, so ticks cannot change during the check or after ConfirmUpdate.
    if (index >= rows_.size() || !rows_[index].checkEnabled)
        return false;
    rows_[index].checked = checked;
    return true;
}

bool UpdateList::AnyTicked() const
{
    for (const UpdateListRow& row : rows_)
        if (row.checked && row.checkEnabled)
            return true;
    return false;
}

bool UpdateList::ConfirmUpdate()
{
    bool waiting = false;
    for (UpdateListRow& row : rows_) {
        // Rows needing an update but left unticked keep their state; they only become disabled.
        if (!NeedsUpdate(row.state))
            continue;
        if (row.checked) {
            row.state = update_state::kWaiting;
            waiting = true;
        }
        row.checkEnabled = false;
    }
    return waiting;
}

int UpdateList::CurrentInstallRow() const
{
    for (size_t i = 0; i < rows_.size(); ++i)
        if (InstallRunning(rows_[i].state))
            return static_cast<int>(i);
    return -1;
}

UpdateList::InstallEffect UpdateList::OnInstallerMessage(int64_t wParam, int64_t lParam, size_t* row)
{
    // Other messages change nothing, not even the status.
    if (wParam != kInstallProgress && wParam != kInstallRowDone)
        return InstallEffect::None;
    const int current = CurrentInstallRow();
    if (current < 0)
        return InstallEffect::None;
    if (row != nullptr)
        *row = static_cast<size_t>(current);
    UpdateListRow& target = rows_[static_cast<size_t>(current)];
    installerStarted_ = true;
    status_ = update_status::kUpdating;
    if (wParam == kInstallProgress) {
        target.progress = static_cast<int>(lParam);
        // The progress shows on a row that is being installed.
        if (target.state == update_state::kWaiting)
            target.state = update_state::kInstalling;
        return InstallEffect::Progress;
    }
    // The finished row shows its new version as installed, for example "V0105", and nothing as
    // available.
    target.info.installedLabel = target.info.availableLabel;
    target.info.availableLabel.clear();
    target.state = update_state::kUpdated;
    target.checked = false;
    AfterRowInstalled();
    return InstallEffect::RowDone;
}

void UpdateList::AfterRowInstalled()
{
    // While any ticked row still needs or runs an install, ticks stay closed.
    for (const UpdateListRow& row : rows_)
        if (row.checked && (NeedsUpdate(row.state) || InstallRunning(row.state)))
            return;
    bool left = false;
    // Rows not updated become tickable again but are not ticked; the status reports whether any
    // remain.
    for (UpdateListRow& row : rows_) {
        if (row.state != update_state::kUpdated) {
            row.checkEnabled = true;
            left = true;
        }
    }
    status_ = left ? update_status::kAvailable : update_status::kUpToDate;
}

bool UpdateList::RefusesClose() const
{
    for (const UpdateListRow& row : rows_) {
        // A waiting row blocks closing only once the installer has sent its first message; until
        // then the window may still close.
        if (row.state == update_state::kWaiting ? installerStarted_ : InstallRunning(row.state))
            return true;
    }
    return false;
}

bool UpdateList::AnsweredAny() const
{
    for (const UpdateListRow& row : rows_)
        if (row.info.outcome == UpdateCheckOutcome::Answered)
            return true;
    return false;
}

} // namespace t47
