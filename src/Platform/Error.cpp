#include "Platform/Error.h"

Error::Error(QString description)
    : m_description(std::move(description))
    , m_utf8(m_description.toStdString())
{
}
