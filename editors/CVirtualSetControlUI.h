#pragma once
// The headset's 7.1 surround panel: the virtual surround switch. A view: the headset fills it;
// nothing set from here raises an event.

#include "devices/HeadsetPageView.h"

#include <QWidget>

namespace t47 {

class CVirtualSetControlUI : public QWidget, public HeadsetSurroundView
{
    Q_OBJECT

  public:
    static constexpr char kClassName[] = "VirtualSetControl";

    explicit CVirtualSetControlUI(QWidget* parent = nullptr);
    ~CVirtualSetControlUI() override;

    void ShowSurround(bool on) override;
    bool IsSurroundChecked() const override;
    /// Without surround the notice shows and the switch is hidden.
    void ShowSurroundAvailable(bool available) override;
};

} // namespace t47
