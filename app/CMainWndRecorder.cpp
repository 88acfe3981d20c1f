// The light recorder's life cycle in the main window: started with the window, handed the window
// once it is on the bus, watched and started again when it died, stopped at exit.

#include "app/CMainWnd.h"

#include "app/LightRecorderHost.h"
#include "ui/CMsgWnd.h"

#include <QCoreApplication>

namespace t47 {

namespace {

/// The recorder sends its data to the window it was handed; on the bus that is this process.
qint64 WindowForRecorder()
{
    return QCoreApplication::applicationPid();
}

constexpr char kRecorderStartFailed[] = "Record open failed!";

} // namespace

void CMainWnd::ShowRecorderStartFailed()
{
    ui::CMsgWnd::MessageBoxAsync(this, QString(), QString::fromLatin1(kRecorderStartFailed), false, GetDPI(),
                                 ui::CMsgWnd::kButtonsConfirm, {});
}

void CMainWnd::StartLightRecorder()
{
    if (!recorder_->HasProgram() || recorder_->IsRunning())
        return; // a recorder left running by an earlier start is handed the window below
    if (!recorder_->Start())
        ShowRecorderStartFailed();
}

void CMainWnd::HandWindowToRecorder()
{
    recorder_->HandWindow(WindowForRecorder());
}

void CMainWnd::StartAudioDaemon()
{
    recorder_->StartWatchdog(WindowForRecorder(), [this] { ShowRecorderStartFailed(); });
}

void CMainWnd::StopAudioDaemon()
{
    recorder_->StopWatchdog();
}

void CMainWnd::StopLightRecorder()
{
    recorder_->Stop();
}

} // namespace t47
