#pragma once

#include <stdexcept>

// Wrong usage of ordelin-tool: told with a hint at --help, exit status 2.
class TUsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
