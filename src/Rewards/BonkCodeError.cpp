/*
 * Builds a bonk-code error whose message is the caller's description when given, else the case's
 * fixed text.
 */
#include "Rewards/BonkCodeError.h"

namespace {

QString describe(BonkCodeError::Case errorCase)
{
    switch (errorCase) {
    case BonkCodeError::Case::invalidCode:
        return QStringLiteral("Invalid code. Check your code and try again.");
    case BonkCodeError::Case::alreadyRedeemed:
        return QStringLiteral("This code has already been redeemed.");
    case BonkCodeError::Case::networkError:
        return QStringLiteral("Network error. Please check your connection.");
    case BonkCodeError::Case::tooManyAttempts:
        return QStringLiteral("Too many attempts. Please wait a few minutes and try again.");
    }
    // Reached only for a value outside the enum, giving an empty message.
    return {};
}

}

BonkCodeError::BonkCodeError(Case errorCase, const QString& description)
    : Error(description.isEmpty() ? describe(errorCase) : description)
    , m_case(errorCase)
{
}
