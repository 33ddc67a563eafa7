#pragma once

#include "Platform/Error.h"

// A JSON value that does not have the shape of the record asked for.
class DecodingError : public Error {
public:
    using Error::Error;
};
