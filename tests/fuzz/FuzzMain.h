#pragma once

// Shared by the fuzz targets: a Qt core application for the parsers that need one, made once.
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

// A finding, in the parser's own terms: abort so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                                                              \
    do {                                                                                                                                   \
        if (!(condition))                                                                                                                  \
            __builtin_trap();                                                                                                              \
    } while (false)
