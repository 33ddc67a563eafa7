#pragma once

#include "Platform/Error.h"

// The cloud skin service's own failures, each with its fixed description.
class CloudSkinError : public Error {
public:
    enum class Case { downloadFailed, invalidURL, fetchFailed, skinNotFound };

    static CloudSkinError downloadFailed(const QString& frame);
    static CloudSkinError invalidURL();
    static CloudSkinError fetchFailed();
    static CloudSkinError skinNotFound();

    Case errorCase() const { return m_case; }

private:
    CloudSkinError(Case errorCase, const QString& description);

    Case m_case;
};
