#include "app/LanguageSettings.h"

#include "profiles/AppFolders.h"
#include "transport/DebugLog.h"
#include "ui/CResourceManager.h"

#include <QSettings>

#include <algorithm>
#include <array>

namespace t47 {
namespace {

/// Languages with a script of their own (and the state before any language): moving into or out
/// of one of these rebuilds the fonts.
constexpr std::array<int, 3> kOwnScriptIndexes = {0, 2, 15};
constexpr int kNoLanguage = -1;

QSettings ProgramSettings()
{
    const QString title =
        QString::fromUtf8(kApplicationTitle.data(), static_cast<qsizetype>(kApplicationTitle.size()));
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, title);
}

bool OwnScript(int index)
{
    return std::find(kOwnScriptIndexes.begin(), kOwnScriptIndexes.end(), index) != kOwnScriptIndexes.end();
}

} // namespace

int LanguageStore::ReadId()
{
    bool ok = false;
    const int id = ProgramSettings().value(QLatin1String(kLanguageSettingKey)).toInt(&ok);
    return ok ? id : kUnsavedLanguageId;
}

bool LanguageStore::WriteId(int id)
{
    QSettings settings = ProgramSettings();
    settings.setValue(QLatin1String(kLanguageSettingKey), id);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool NeedsFontRebuild(int newIndex, int currentIndex)
{
    return OwnScript(newIndex) || OwnScript(currentIndex) || currentIndex == kNoLanguage;
}

LanguageSettings LanguageSettings::FromDefaultData()
{
    return LanguageSettings(LanguageTable::Load(LanguageTable::PathIn(DefaultDataFolder())));
}

int LanguageSettings::SavedIndex() const
{
    return table_.IndexOfId(LanguageStore::ReadId());
}

bool LanguageSettings::Apply(int index)
{
    const auto& entries = table_.Entries();
    if (index == current_ || index < 0 || index >= static_cast<int>(entries.size()))
        return false;
    if (NeedsFontRebuild(index, current_))
        fonts_.Rebuild(QLatin1String(kSharedFontFace));
    current_ = index;
    const LanguageEntry& entry = entries[static_cast<size_t>(index)];
    const QString name = QString::fromStdString(entry.name);
    ui::CResourceManager& resources = ui::CResourceManager::Instance();
    resources.SetLanguage(name);
    resources.SwitchLanguage(name, QString::fromStdString(entry.file));
    if (LanguageStore::WriteId(entry.id)) {
        ++saves_;
        if (DebugEnabled())
            DebugWrite("写成功！");
    }
    return true;
}

} // namespace t47
