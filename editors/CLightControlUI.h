#pragma once
// The lighting panel of a device page ("LightControl.xml"): effect selector, brightness and speed,
// direction pair, multi-colour option, the colour chooser (palette, swatches, red/green/blue
// fields), the second-zone and custom-group selectors, the audio-reactive colours and the button
// that gives every connected device the effect. It shows a LightSetting and an AudioLightSetting
// and enables exactly the groups the selected effect uses (LightPanelRules). It holds no setting
// of its own: the main window reads it back after every change and writes the device.
//
// Setters never raise notifications; only the user's own changes reach the main window.

#include "lighting/LightPanelRules.h"
#include "profiles/DefaultLightTable.h"
#include "profiles/ProfileRecords.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLineEdit;

namespace t47 {

class CLightControlUI : public QWidget
{
    Q_OBJECT

  public:
    static constexpr char kClassName[] = "LightControl";
    /// The panel's element name in the page layouts.
    static constexpr char kPanelName[] = "LightControlItem";
    static constexpr int kModeItemHeight = 30;
    /// Texts of the audio section's errors, when one of its controls is missing.
    static constexpr char kSetAudioError[] = " SetAudioLightInfo control is NULL";
    static constexpr char kGetAudioError[] = "GetAudioLightInfo control is NULL";
    static constexpr char kAudioColourError[] = "GetLightAudioColor control is NULL";

    explicit CLightControlUI(QWidget* parent = nullptr);

    // --- set-up ------------------------------------------------------------------------------
    /// Selects the kind's table of parameter groups (1 keyboard, 2 mouse, 3 pad, 7 headset) and
    /// arranges the cards for the kind's page.
    void SetLightDeviceKind(int kind);
    int LightDeviceKind() const { return kind_; }
    /// Refills the effect selector (one item per effect, shown when offered) and sets the slider
    /// maxima. The selected mode stays selected when the list still has it.
    void SetModeList(const std::vector<LightEffectName>& effects, int brightnessMax, int speedMax);
    /// Same-mode capability: "deng_same_mode" is offered for the modes that allow it.
    void SetSameModeCapable(bool capable);
    bool SameModeCapable() const { return sameModeCapable_; }

    // --- the light setting ------------------------------------------------------------------
    void ShowLightSetting(const LightSetting& setting);
    /// The panel's values written over `base` (mode, brightness, speed, direction, multi-colour,
    /// colour, second-zone mode, custom group); fields the panel does not show keep their value.
    LightSetting ReadLightSetting(const LightSetting& base) const;

    void SelectMode(int mode);
    int GetMode() const; ///< -1 when nothing is selected or the selector is missing
    void SetBrightness(int value);
    int GetBrightness() const;
    void SetSpeed(int value);
    int GetSpeed() const;
    /// Colour fields by component 'R', 'G' or 'B'.
    void SetColorText(char component, int value);
    QString GetColorText(char component) const;
    /// Palette and preview button; the colour is 0xFFRRGGBB.
    void SetPaletteColor(quint32 argb);
    quint32 GetPaletteColor() const; ///< opaque black when the palette is missing
    /// Background colour of swatch "color_option_"n as 0xRRGGBB; 0 when missing.
    quint32 GetColorOption(int n) const;
    void SetMultiColor(bool on);
    bool GetMultiColor() const;
    /// 1 selects the first option of the direction pair, 0 the second.
    void SetDirection(int direction);
    int GetDirection() const;
    void SelectZoneMode(int mode);
    int GetZoneMode() const;
    void SelectCustomMode(int group);
    int GetCustomMode() const;

    // --- the user's colour edits (the main window calls these, then writes the device) --------
    /// A colour field lost the focus: its value clamped to 0–255 (empty is 0) and written back;
    /// the multi-colour option cleared and the palette updated.
    void CommitColourField(QLineEdit* field);
    /// The palette's colour into the fields; multi-colour cleared.
    void TakePaletteColour();
    /// Swatch n's colour into the fields and palette; multi-colour cleared. False without swatch n.
    bool TakeColorOption(int n);

    // --- the audio section --------------------------------------------------------------------
    bool SetAudioLightInfo(const AudioLightSetting& setting, QString* error = nullptr);
    /// The audio setting as the panel shows it; with `takeColour` the preview colour becomes the
    /// foreground or background colour, whichever is being edited.
    std::optional<AudioLightSetting> GetAudioLightInfo(bool takeColour, QString* error = nullptr);
    /// The audio colour fields as 0xRRGGBB.
    std::optional<quint32> GetLightAudioColor(QString* error = nullptr) const;
    /// The audio counterparts of the colour edits above.
    void CommitAudioColourField(QLineEdit* field);
    void TakeAudioPaletteColour();
    bool TakeAudioColorOption(int n);

    /// A control of the panel by name, in any letter case; looked up once and kept.
    QWidget* Control(const QString& name) const;

    /// Says under the music modes that no sound can be captured, and why (the recorder's
    /// words); an empty reason: sound is being captured, nothing is said.
    void ShowSoundCaptureProblem(const QString& reason);
    /// Names the lighting program that drives the device's LEDs (OpenRGB SDK), or hides the line
    /// when `program` is empty. The line sits on top of the panel.
    void ShowControllingProgram(const QString& program);
    static constexpr char kProgramLineName[] = "light_sdk_program_line";

  private:
    void ShowCaptureNotice();
    QString soundProblem_;

    template <class T> T* Find(const char* name) const { return qobject_cast<T*>(Control(QLatin1String(name))); }
    void EnsurePrepared();
    void PrepareSwatches();
    void ArrangeCards();
    void UpdateGroups();
    void ShowGroupsInUse();
    void ApplyGroups();
    void SetEnabledOf(const char* name, bool on);
    void SetShownOf(const char* name, bool on);
    void ShowColour(quint32 rgb);
    quint32 FieldColour(const char* red, const char* green, const char* blue) const;
    void ShowAudioFields(quint32 rgb);
    static int ClampedField(QLineEdit* field);
    static quint32 SwatchColour(const QWidget* swatch);
    static void PaintPreviewButton(QWidget* button, quint32 rgb);

    mutable QHash<QString, QPointer<QWidget>> controls_; // lower-case name → control
    int kind_ = 0;
    bool sameModeCapable_ = false;
    bool prepared_ = false;
    lightpanel::GroupState groups_;
    AudioLightSetting audio_{};
};

} // namespace t47
