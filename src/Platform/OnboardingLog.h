#pragma once

#include <QString>

// The onboarding's trace: each message goes to standard output, and as "[<UTC time>] message" to
// a file in /tmp. The file has a fixed name in a folder every user can write to, so it is opened
// without following links, created private (0600), and not written at all when it belongs to
// someone else: no other user can point it at a file of ours.
namespace OnboardingLog {
inline const QString defaultPath = QStringLiteral("/tmp/wumpets_onboarding.log");
void write(const QString& message, const QString& path = defaultPath);
}
