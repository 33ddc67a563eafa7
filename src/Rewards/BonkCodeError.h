#pragma once

#include "Platform/Error.h"

// Why a bonk code was not accepted, in the words the screens show.
class BonkCodeError : public Error {
public:
    enum class Case { invalidCode, alreadyRedeemed, networkError };

    explicit BonkCodeError(Case errorCase);
    Case errorCase() const { return m_case; }

private:
    Case m_case;
};
