// The cost of one key press as the application pays it, on a real store on disk.
#include "BenchSupport.h"
#include "Models/ActivityTracker.h"
#include "Platform/HttpAccess.h"
#include "Platform/SecureRandom.h"
#include "Platform/SystemClock.h"
#include "Rewards/RewardManager.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// Per-iteration times, so that the report can give the median and the 99th percentile.
class Samples {
public:
    template<typename Work> void time(Work work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        m_us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }

    void report(benchmark::State& state)
    {
        reportPercentiles(state, m_us);
        state.counters["max_us"] = percentile(m_us, 1.0);
    }

private:
    std::vector<double> m_us;
};

// A store that already holds a full 30-day history, the largest record a player has.
void fillThirtyDays(Preferences& preferences)
{
    ActivityData data;
    data.totalKeystrokes = 1'234'567;
    data.totalClicks = 234'567;
    data.totalPawPoints = 1'469'134;
    data.currentStreak = 30;
    for (int i = 0; i < 30; ++i)
        data.dailyStats.append({Clock::formatDayKey(QDate::currentDate().addDays(i - 30)), 41'000, 7'800, 0, 48'800});
    data.lastActivityDate = data.dailyStats.last().date;
    RecordStore(preferences).save(ActivityTracker::userDefaultsKey, data);
}

void BM_KeyPress(benchmark::State& state)
{
    QTemporaryDir dir;
    Preferences preferences(dir.filePath(QStringLiteral("preferences.sqlite3")));
    HttpAccess http;
    fillThirtyDays(preferences);
    std::unique_ptr<RewardManager> rewards;
    std::unique_ptr<ActivityTracker> tracker;
    // A fresh day's challenges, so that every press writes all four records as the first
    // 500 presses of a day do.
    const auto freshDay = [&] {
        tracker.reset();
        rewards.reset();
        preferences.remove(RewardManager::dailyChallengesKey);
        rewards = std::make_unique<RewardManager>(preferences, SystemClock::shared(), SecureRandom::shared(), http, QString());
        tracker = std::make_unique<ActivityTracker>(preferences, SystemClock::shared());
        rewards->earnFrom(*tracker);
    };
    freshDay();

    Samples samples;
    int pressesToday = 0;
    for (auto _ : state) {
        if (++pressesToday == 500) {
            state.PauseTiming();
            freshDay();
            pressesToday = 1;
            state.ResumeTiming();
        }
        samples.time([&] {
            const Preferences::Batch oneCommit(preferences);
            tracker->recordKeystroke();
            rewards->updateChallengeProgress(1, 0);
        });
    }
    samples.report(state);
}
BENCHMARK(BM_KeyPress)->Unit(benchmark::kMicrosecond)->Iterations(20000);

void BM_PreferencesWrite2KB(benchmark::State& state)
{
    QTemporaryDir dir;
    Preferences preferences(dir.filePath(QStringLiteral("preferences.sqlite3")));
    QByteArray value(2048, 'x');
    Samples samples;
    qint64 n = 0;
    for (auto _ : state) {
        value[int(n++ % 2048)] = 'y';
        samples.time([&] { preferences.setData(QStringLiteral("record"), value); });
    }
    samples.report(state);
}
BENCHMARK(BM_PreferencesWrite2KB)->Unit(benchmark::kMicrosecond)->Iterations(20000);

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
