#include "Rewards/BonkCodeError.h"

namespace {

QString describe(BonkCodeError::Case errorCase)
{
    switch (errorCase) {
    case BonkCodeError::Case::invalidCode: return QStringLiteral("Invalid code. Check your code and try again.");
    case BonkCodeError::Case::alreadyRedeemed: return QStringLiteral("This code has already been redeemed.");
    case BonkCodeError::Case::networkError: return QStringLiteral("Network error. Please check your connection.");
    }
    return {};
}

}

BonkCodeError::BonkCodeError(Case errorCase)
    : Error(describe(errorCase))
    , m_case(errorCase)
{
}
