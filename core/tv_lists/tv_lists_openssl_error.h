#pragma once

#include <stdexcept>
#include <string>

// OpenSSL refused an operation that cannot fail on good input (out of memory, no random
// source). Not a verdict on an envelope: callers pass it on as it is.
class TvListsOpenSslError : public std::runtime_error {
public:
    explicit TvListsOpenSslError(const std::string& step) : std::runtime_error("OpenSSL: " + step) {}
};
