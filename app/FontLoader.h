#pragma once
// The program's private fonts: the four font files of the "Font" folder, added to the
// application's font database at start and removed again, in reverse order, at exit. A file that
// is missing or cannot be read is skipped without a word; start-up goes on.

#include <QString>

#include <array>
#include <string_view>
#include <vector>

namespace t47 {

/// The font files, relative to the font folder, in loading order.
inline constexpr std::array<std::string_view, 4> kProgramFontFiles = {
    "Simplified_Chinese.ttf",
    "Kalvoran-Regular.otf",
    "NotoSansThai-Regular.ttf",
    "NotoSansCJKtc-Regular.otf",
};

class FontLoader
{
  public:
    explicit FontLoader(QString folder) : folder_(std::move(folder)) {}
    ~FontLoader() { Release(); }
    FontLoader(const FontLoader&) = delete;
    FontLoader& operator=(const FontLoader&) = delete;
    FontLoader(FontLoader&& other) noexcept;
    FontLoader& operator=(FontLoader&&) = delete;

    /// Reads `relativePath` below the folder and adds it as a private font. False when the file
    /// cannot be read or is not a font.
    bool Load(const QString& relativePath);
    /// Removes the font again (nothing when none was added).
    void Release();

    bool Loaded() const { return id_ >= 0; }
    /// The family names the font brings; empty when not loaded.
    QStringList Families() const;

  private:
    QString folder_;
    int id_ = -1;
};

/// The loaded fonts of one program run; releases them in reverse loading order.
class ProgramFonts
{
  public:
    /// Loads every file of kProgramFontFiles from `folder`.
    explicit ProgramFonts(const QString& folder);
    ~ProgramFonts();
    ProgramFonts(const ProgramFonts&) = delete;
    ProgramFonts& operator=(const ProgramFonts&) = delete;

    int LoadedCount() const;
    /// Families of every loaded font, in loading order.
    QStringList Families() const;

  private:
    std::vector<FontLoader> loaders_;
};

} // namespace t47
