/*
 * Holds the fixed list of cycle lengths with their labels and a separate table of music files, and
 * searches both by exact match. An unlisted length gives an empty optional, not the nearest entry.
 */
#include "duration_preset.h"

#include <array>
#include <utility>

using namespace std::chrono_literals;

namespace {
// Keyed in seconds by the same five lengths as durationPresets(). The tables are not linked, so a
// length added only there has no music here.
constexpr std::array<std::pair<qint64, const char*>, 5> musicAssets{{
    {45, "assets/audio/binecuvantare_45_sec.mp3"},
    {60, "assets/audio/binecuvantare_1_min.mp3"},
    {90, "assets/audio/binecuvantare_1_30_min.mp3"},
    {120, "assets/audio/binecuvantare_2_min.mp3"},
    {180, "assets/audio/binecuvantare_3_min.mp3"},
}};
} // namespace

const QList<DurationPreset>& durationPresets() {
    static const QList<DurationPreset> presets{
        {45s, QStringLiteral("45 sec")},   {60s, QStringLiteral("1 min")},
        {90s, QStringLiteral("1 m 30 s")}, {120s, QStringLiteral("2 min")},
        {180s, QStringLiteral("3 min")},
    };
    return presets;
}

std::optional<DurationPreset> findDurationPreset(std::chrono::microseconds duration) {
    for (const DurationPreset& preset : durationPresets()) {
        // Both sides are microseconds, so 60 s matches but 60.5 s does not.
        if (preset.duration() == duration)
            return preset;
    }
    return std::nullopt;
}

std::optional<QString> musicAssetByCycleSeconds(qint64 seconds) {
    for (const auto& [key, asset] : musicAssets) {
        if (key == seconds)
            return QString::fromLatin1(asset);
    }
    return std::nullopt;
}
