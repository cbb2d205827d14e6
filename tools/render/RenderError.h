#pragma once

#include <stdexcept>
#include <string>

/** A failure the user can fix: printed as one line on stderr, then the
    renderer exits with a non-zero status. */
class RenderError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
