#pragma once

#include <QLatin1StringView>
#include <QString>

// The per-user settings store, the one home of its names: QSettings(UserSettings::Organization()) with no
// application name, so on Linux "<organisation>.conf" in the user's config folder. The names are the file's
// layout, which every version of the program reads and writes alike.
namespace UserSettings {

QString Organization();
// The settings file's name in the config folder.
QString FileName();

// The group of the program's own settings, and its keys.
inline constexpr QLatin1StringView Group{"Settings"};
inline constexpr QLatin1StringView IntervalKey{"minTillUpdate"};  // the refresh interval in minutes, as text
inline constexpr QLatin1StringView QuoteSourceKey{"quoteSource"}; // "live" or "demo" for the embedded service
// "Settings/minTillUpdate" for IntervalKey: the key as QSettings takes it outside the group.
QString InGroup(QLatin1StringView key);

// The alerts: an array at the top level, beside the group, one element per alert with these keys.
inline constexpr QLatin1StringView AlertsArray{"Alerts"};
inline constexpr QLatin1StringView AlertCodeKey{"code"};
inline constexpr QLatin1StringView AlertKindKey{"kind"};
inline constexpr QLatin1StringView AlertValueKey{"value"};
inline constexpr QLatin1StringView AlertArmedKey{"armed"};
inline constexpr QLatin1StringView AlertLastFiredKey{"lastFired"};

} // namespace UserSettings
