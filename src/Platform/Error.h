#pragma once

#include <QString>
#include <exception>
#include <string>

// Base of every error the program throws; screens show description().
class Error : public std::exception {
public:
    explicit Error(QString description);

    virtual QString description() const { return m_description; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_description;
    std::string m_utf8;
};
