// The headset's named custom equalisers: saving the band sliders under a name and deleting one.

#include "devices/CBrevantoHS6533Device.h"

#include "audio/AudioProperties.h"

#include "profiles/TextHelpers.h"

namespace t47 {
// Reads all audio::kEqBandCount sliders first, then takes one of two paths. With the name field
// empty it overwrites the selected listed slot. With a name it appends a new equaliser, unless the
// list already holds kMaxCustomEqs or the name matches an existing one ignoring case (NameTaken).
// For example, with two names listed the new one gets slot 2 and is selected at once.
CBrevantoHS6533Device::SaveEqResult CBrevantoHS6533Device::SaveCustomEq()
{
    HeadsetEqualiserView* equaliser = Equaliser();
    if (equaliser == nullptr)
        return SaveEqResult::Refused;
    std::vector<int> bands;
    for (int band = 0; band < audio::kEqBandCount; ++band)
        bands.push_back(equaliser->GetBandSlider(band));

    const std::string name = equaliser->GetNameText();
    // No name means the bands go to the selected slot; the list of names is unchanged, so only the
    // settings and that slot's values are written.
    if (name.empty()) {
        const int slot = equaliser->GetCustomSelection();
        // A selection of -1 (no listed equaliser, as SetEqBand leaves it) is refused, so an
        // unnamed equaliser can only be kept by giving it a name.
        if (slot < 0 || slot >= static_cast<int>(customEqNames_.size()))
            return SaveEqResult::Refused;
        eqValues_ = bands;
        settings_.customEqSelectIndex = slot;
        profile_.WriteHeadsetSystem(settings_);
        profile_.WriteCustomEqValues(slot, bands);
        SaveProfile();
        return SaveEqResult::Saved;
    }
    if (static_cast<int>(customEqNames_.size()) >= kMaxCustomEqs)
        return SaveEqResult::Refused;
    for (const std::string& existing : customEqNames_)
        if (EqualsIgnoreCase(existing, name))
            return SaveEqResult::NameTaken;
    customEqNames_.push_back(name);
    // The new name is always last, so its slot is the new size minus one.
    const int slot = static_cast<int>(customEqNames_.size()) - 1;
    equaliser->AddCustomName(name);
    equaliser->SelectCustom(slot);
    eqValues_ = bands;
    settings_.customEqSelectIndex = slot;
    profile_.WriteHeadsetSystem(settings_);
    profile_.WriteCustomEqValues(slot, bands);
    // Unlike an overwrite, a new equaliser also rewrites the list of names, since that list grew.
    profile_.WriteCustomEqNames(customEqNames_);
    SaveProfile();
    return SaveEqResult::Saved;
}

// Removes the selected custom equaliser and selects the first one left, or falls back to the first
// preset when none is left.
void CBrevantoHS6533Device::DeleteCustomEq()
{
    HeadsetEqualiserView* equaliser = Equaliser();
    if (equaliser == nullptr)
        return;
    const int slot = equaliser->GetCustomSelection();
    const int count = static_cast<int>(customEqNames_.size());
    // Nothing happens without a listed selection, including the -1 of an unnamed equaliser.
    if (slot < 0 || slot >= count)
        return;
    // Names and band values are stored by position: the values move up with their names, so that
    // each remaining equaliser keeps its own sound.
    for (int next = slot + 1; next < count; ++next)
        profile_.WriteCustomEqValues(next - 1, profile_.ReadCustomEqValues(next));
    // The values were shifted before this erase, while the indices still matched the old list. For
    // example, with three names and slot 0 deleted, slot 1's values go to 0 and slot 2's go to 1.
    customEqNames_.erase(customEqNames_.begin() + slot);
    equaliser->ClearCustomNames();
    for (const std::string& name : customEqNames_)
        equaliser->AddCustomName(name);

    // With no custom equaliser left, the first preset's stored values are shown, the custom area
    // is disabled and the selection is cleared.
    if (customEqNames_.empty()) {
        settings_.eqType = kFirstPreset;
        settings_.customEqSelectIndex = 0;
        eqValues_ = profile_.ReadEqValues(kFirstPreset);
        equaliser->ShowEqType(kFirstPreset);
        equaliser->EnableCustomArea(false);
        equaliser->SelectCustom(-1);
    } else {
        settings_.customEqSelectIndex = 0;
        equaliser->SelectCustom(0);
        eqValues_ = profile_.ReadCustomEqValues(0);
    }
    // The sliders are repainted from eqValues_, whichever of the two branches filled it.
    for (size_t band = 0; band < eqValues_.size(); ++band)
        equaliser->SetBandSlider(static_cast<int>(band), eqValues_[band]);
    profile_.WriteHeadsetSystem(settings_);
    profile_.WriteCustomEqNames(customEqNames_);
    SaveProfile();
}

} // namespace t47
