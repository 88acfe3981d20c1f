/*
 * Hands out the headset page's three editor panels as the views the rest of the program uses, each
 * found as the page's first child of its concrete widget type, or null when absent.
 */
#include "editors/CMagicControlUI.h"
#include "editors/CMousePadPageUI.h"
#include "editors/CVirtualSetControlUI.h"
#include "editors/CVoice6533ControlUI.h"

namespace t47 {

HeadsetEqualiserView* CHeadsetPageUI::EqualiserPanel()
{
    return findChild<CVoice6533ControlUI*>();
}

HeadsetVoiceChangerView* CHeadsetPageUI::VoiceChangerPanel()
{
    return findChild<CMagicControlUI*>();
}

HeadsetSurroundView* CHeadsetPageUI::SurroundPanel()
{
    return findChild<CVirtualSetControlUI*>();
}

} // namespace t47
