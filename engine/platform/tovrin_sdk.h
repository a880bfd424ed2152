#pragma once
// The publisher services SDK as the game reaches it: TovrinSDK::Analytics.GetLevel(n).ProgressionStart().
// Its reports go to the engine's analytics sink (engine/platform/analytics.h).

#include "engine/platform/analytics.h"

struct TovrinSDK {
    class Level {
    public:
        explicit Level(int level) : _level(level) {}
        void ProgressionStart() const { engine::Analytics::LevelProgression(_level, "start"); }
        void ProgressionComplete() const { engine::Analytics::LevelProgression(_level, "complete"); }
        void ProgressionFailed() const { engine::Analytics::LevelProgression(_level, "failed"); }
        int Number() const { return _level; }

    private:
        int _level;
    };
    struct AnalyticsApi {
        Level GetLevel(int level) const { return Level(level); }
    };
    static constexpr AnalyticsApi Analytics{};
};
