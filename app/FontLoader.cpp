/*
 * Adds each program font file to Qt's application font database and removes it again. A FontLoader
 * holds one database id, -1 while it holds none. ProgramFonts keeps one loader per file in a
 * vector and, when destroyed, releases them from the last to the first.
 */
#include "app/FontLoader.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>

namespace t47 {

FontLoader::FontLoader(FontLoader&& other) noexcept : folder_(std::move(other.folder_)), id_(other.id_)
{
    // The moved-from loader gives up the id, or its destructor would remove the font the new owner
    // still holds.
    other.id_ = -1;
}

bool FontLoader::Load(const QString& relativePath)
{
    // A loader holds at most one font, so loading again first removes the earlier one.
    Release();
    QFile file(QDir(folder_).filePath(relativePath));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return false;
    id_ = QFontDatabase::addApplicationFontFromData(bytes);
    // addApplicationFontFromData gives -1 for data that is not a font, which leaves the loader
    // unloaded.
    return id_ >= 0;
}

void FontLoader::Release()
{
    if (id_ >= 0)
        QFontDatabase::removeApplicationFont(id_);
    id_ = -1;
}

QStringList FontLoader::Families() const
{
    return id_ >= 0 ? QFontDatabase::applicationFontFamilies(id_) : QStringList();
}

ProgramFonts::ProgramFonts(const QString& folder)
{
    loaders_.reserve(kProgramFontFiles.size());
    for (std::string_view file : kProgramFontFiles) {
        FontLoader loader(folder);
        // The result is ignored: a loader whose file failed still goes into the vector, unloaded,
        // so LoadedCount counts only the files that loaded.
        loader.Load(QString::fromLatin1(file.data(), static_cast<qsizetype>(file.size())));
        loaders_.push_back(std::move(loader));
    }
}

ProgramFonts::~ProgramFonts()
{
    while (!loaders_.empty()) {
        loaders_.back().Release();
        loaders_.pop_back();
    }
}

int ProgramFonts::LoadedCount() const
{
    int count = 0;
    for (const FontLoader& loader : loaders_)
        count += loader.Loaded() ? 1 : 0;
    return count;
}

QStringList ProgramFonts::Families() const
{
    QStringList families;
    for (const FontLoader& loader : loaders_)
        families += loader.Families();
    return families;
}

} // namespace t47
