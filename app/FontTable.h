#pragma once
// The shared fonts of the windows, by id, all of one face. Rebuilt when the language moves into
// or out of the languages that need their own script (see LanguageSettings): the face leads the
// application font's family list and the program's private fonts and the skin's families follow,
// so that every script still finds a font.

#include <QFont>
#include <QStringList>

#include <array>
#include <map>

namespace t47 {

inline constexpr char kSharedFontFace[] = "Verdana Unicode MS";
inline constexpr int kDefaultFontSize = 14;

struct SharedFontEntry
{
    int id;
    int pixelSize;
    bool underline = false;
    bool bold = false;
};

// clang-format off
inline constexpr std::array<SharedFontEntry, 13> kSharedFonts = {{
    {0, 15}, {1, 14, true}, {2, 18}, {3, 30}, {4, 16}, {5, 20}, {6, 22}, {7, 14},
    {8, 12}, {9, 11}, {10, 10}, {11, 28}, {50, 18, false, true},
}};
// clang-format on

class FontTable
{
  public:
    /// Families tried after the face (private fonts, then the skin's families).
    void SetFallbackFamilies(QStringList families) { fallbacks_ = std::move(families); }

    /// Drops every shared font and adds the table's fonts with `face`; the application font
    /// takes the face at the default size.
    void Rebuild(const QString& face);

    /// The shared font `id`; the application font when there is no such id.
    QFont Font(int id) const;
    int RebuildCount() const { return rebuilds_; }

  private:
    QFont Make(const QString& face, int pixelSize) const;

    QStringList fallbacks_;
    std::map<int, QFont> fonts_;
    int rebuilds_ = 0;
};

} // namespace t47
