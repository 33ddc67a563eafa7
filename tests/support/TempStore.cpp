#include "TempStore.h"

TempStore::TempStore()
    : m_preferences(std::make_unique<Preferences>(path()))
{
}

Preferences& TempStore::reopen()
{
    m_preferences.reset();
    m_preferences = std::make_unique<Preferences>(path());
    return *m_preferences;
}
