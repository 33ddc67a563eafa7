#pragma once

#include "Platform/Error.h"

// Why a bonk code was not accepted, in the words the screens show.
class BonkCodeError : public Error {
public:
    enum class Case { invalidCode, alreadyRedeemed, networkError, tooManyAttempts };

    // description replaces the case's own text when given (the server's words for a refusal).
    explicit BonkCodeError(Case errorCase, const QString& description = {});
    Case errorCase() const { return m_case; }

private:
    Case m_case;
};
