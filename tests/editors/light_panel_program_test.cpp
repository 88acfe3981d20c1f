// The lighting panel's line naming the lighting program (OpenRGB SDK client) that drives the
// device: shown on top of the effect column with the program's name as it is, hidden again.

#include "EditorsTestSupport.h"

#include "editors/CLightControlUI.h"
#include "ui/CDialogBuilder.h"
#include "ui/LanguageText.h"

#include <QLabel>

namespace t47::test {
namespace {

TEST_F(EditorsTest, LightPanelNamesTheProgramInControlAndHidesTheLineAfter)
{
    PageHost host;
    QWidget* built = ui::CDialogBuilder::Create(QLatin1String("XML\\CustomControlXML\\LightControl.xml"), &host.window,
                                                host.manager, CreateEditorControl);
    auto* panel = qobject_cast<CLightControlUI*>(built);
    ASSERT_NE(panel, nullptr);
    host.pages->addWidget(panel);
    host.pages->setCurrentWidget(panel);

    panel->ShowControllingProgram({});
    EXPECT_EQ(panel->findChild<QWidget*>(QLatin1String(CLightControlUI::kProgramLineName)), nullptr)
        << "nothing is made while no program drives the device";

    panel->ShowControllingProgram(QStringLiteral("light_effect_wave")); // a name, never a language key
    auto* line = panel->findChild<QWidget*>(QLatin1String(CLightControlUI::kProgramLineName));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisibleTo(panel));
    auto* name = line->findChild<QLabel*>(QStringLiteral("light_sdk_program_name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("light_effect_wave"));
    EXPECT_EQ(line->parentWidget(), panel->findChild<QWidget*>(QStringLiteral("light_left_column")))
        << "on top of the effect column";

    panel->ShowControllingProgram({});
    EXPECT_FALSE(line->isVisibleTo(panel));
}

} // namespace
} // namespace t47::test
