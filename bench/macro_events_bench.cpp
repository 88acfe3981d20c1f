// Showing a macro in the macro editor: the event list of MacroControl.xml filled with 4,000 events
// (the recorder's limit) and with 400, offscreen with the skin's style sheet, each until the list
// is laid out and painted. The counters are the CPU time of one showing and the ratio of the large
// to the small one (10 for a cost that grows with the events alone).

#include "editors/CMacroControlUI.h"
#include "editors/EditorControls.h"
#include "profiles/MacroFile.h"
#include "profiles/MacroLibrary.h"
#include "ui/CDialogBuilder.h"
#include "ui/CPaintManagerUI.h"
#include "ui/CResourceManager.h"
#include "ui/CustomControls.h"
#include "ui/SkinPaths.h"
#include "ui/SkinStyle.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

namespace {

using namespace t47;

QApplication& Application()
{
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "macro_events_bench";
        static char* argv[] = {name, nullptr};
        auto* created = new QApplication(argc, argv);
        ui::SetDataFolderOverride(QStringLiteral(T47_SOURCE_DIR "/data"));
        ui::CResourceManager::Instance().SwitchLanguage(QStringLiteral("English"), QStringLiteral("lan_en.xml"));
        ui::ApplySkinStyle(*created);
        ui::RegisterCustomControls();
        RegisterEditorControls();
        return created;
    }();
    return *app;
}

/// Key presses and releases, mouse clicks and moves with delays: what a recording holds.
std::vector<MacroEvent> Events(int count)
{
    std::vector<MacroEvent> events;
    for (int i = 0; i < count; ++i) {
        MacroEvent event;
        event.action = i % 2 == 0 ? "down" : "up";
        event.type = i % 5 == 0 ? 2 : 1;
        event.button = i % 5 == 0 ? 1 : 4 + i % 26;
        event.delay = std::to_string(10 + i % 90);
        events.push_back(event);
    }
    return events;
}

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// The CPU time of the user picking macro `index` in a shown editor, until it has been painted.
double ShowingCost(CMacroControlUI& panel, QWidget& window, int index)
{
    const double start = CpuSeconds();
    panel.SelectMacro(index);
    QApplication::processEvents();
    window.grab(); // one paint of what the user sees
    return CpuSeconds() - start;
}

void BM_ShowMacro(benchmark::State& state)
{
    QApplication& app = Application();
    (void)app;
    QWidget window;
    auto* manager = new ui::CPaintManagerUI(&window);
    QWidget* root = ui::CDialogBuilder::Create(QStringLiteral("XML\\CustomControlXML\\MacroControl.xml"), &window,
                                               manager, CreateEditorControl);
    auto* panel = qobject_cast<CMacroControlUI*>(root);
    if (panel == nullptr) {
        state.SkipWithError("the macro editor's layout did not load");
        return;
    }
    auto* box = new QVBoxLayout(&window);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(root);
    manager->SetRoot(root);
    window.resize(700, 560);
    window.show();
    QApplication::processEvents();

    // Two macros in the editor's folder: the large one and one a tenth of its size.
    QTemporaryDir folder;
    const std::filesystem::path path = folder.path().toStdString();
    const int count = static_cast<int>(state.range(0));
    MacroLibrary library;
    for (const int events : {count, count / 10}) {
        const MacroInfo info = library.Add("macro of " + std::to_string(events));
        WriteMacroFile(MacroLibrary::MacroFilePath(path, info.guid), {info.name, info.guid, Events(events)});
    }
    library.Save(MacroLibrary::PathIn(path));
    panel->SetMacroFolder(path);
    panel->LoadMacroList();
    QApplication::processEvents();

    double large = 0;
    double small = 0;
    for (auto _ : state) {
        small += ShowingCost(*panel, window, 1);
        large += ShowingCost(*panel, window, 0);
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["cpu_s_per_showing"] = large / runs;
    state.counters["cpu_s_tenth"] = small / runs;
    state.counters["ratio_to_tenth"] = small > 0 ? large / small : 0;
}
BENCHMARK(BM_ShowMacro)->Arg(4000)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
