#pragma once
// The skin chooser: a borderless pop-up under the main window's skin button with the skin's
// background pictures and colours. A choice goes to the main window through the skin observer;
// a picture chosen from the list (or the reset) is also written to the skin file. The chooser
// closes itself when it loses the focus and deletes itself when closed.

#include "app/SkinObserver.h"
#include "ui/WindowImplBase.h"

#include <filesystem>

namespace t47 {

class CSkinFrame : public ui::WindowImplBase
{
    Q_OBJECT

  public:
    CSkinFrame();

    QString GetWindowClassName() const override { return QStringLiteral("UISkinFrame"); }
    QString GetSkinFile() const override { return QStringLiteral("skin.xml"); }

    /// Builds the layout and opens the chooser with its right edge on `anchor`'s right edge and
    /// its top on `anchor`'s bottom. nullptr when the layout cannot be built.
    static CSkinFrame* Open(QWidget* anchor);

    /// Where the choice file is written (tests point it elsewhere); UserDataFolder's "main.ini"
    /// when empty.
    static void SetSkinFileForTesting(const std::filesystem::path& path);

    /// The custom-picture choice: broadcasts the file as the background.
    static void ChooseCustomPicture(const QString& path);

  protected:
    void Notify(ui::TNotifyUI& msg) override;

  private:
    void OnPictureChosen(const QString& image);
    void OnColourChosen(QWidget* button);
    void OnReset();
    void OnCustom();
    void ShowPage(int index);
};

} // namespace t47
