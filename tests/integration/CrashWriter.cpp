// Records key presses against the store given on the command line until it is killed.
// Each press is one transaction, as the application writes it. After it has been committed it prints the lifetime keystroke count on its
// own line.
#include "Models/ActivityTracker.h"
#include "Platform/HttpAccess.h"
#include "Platform/SecureRandom.h"
#include "Platform/SystemClock.h"
#include "Rewards/RewardManager.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PREFERENCES_FILE\n", argv[0]);
        return 2;
    }
    Preferences preferences(QString::fromLocal8Bit(argv[1]));
    HttpAccess http;
    RewardManager rewards(preferences, SystemClock::shared(), SecureRandom::shared(), http, QString());
    ActivityTracker tracker(preferences, SystemClock::shared());
    rewards.earnFrom(tracker);
    for (;;) {
        {
            const Preferences::Batch oneCommit(preferences);
            tracker.recordKeystroke();
            rewards.updateChallengeProgress(1, 0);
        }
        std::printf("%lld\n", static_cast<long long>(tracker.totalKeystrokes()));
        std::fflush(stdout);
    }
}
