#pragma once
// List row of a cloud-sharing window; registered so that layouts may name it, used by no window.

#include "ui/CListContainerElementUI.h"

namespace t47::ui {

class CCloudShareListItemUI : public CListContainerElementUI
{
    Q_OBJECT

  public:
    using CListContainerElementUI::CListContainerElementUI;
};

} // namespace t47::ui
