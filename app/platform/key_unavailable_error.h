#pragma once

#include "core/util/io_error.h"

// The user's key exists, or may exist, but cannot be had right now: a locked keyring, a
// cancelled unlock prompt, a Secret Service that did not answer in time, a key file that cannot
// be read. Unlike any other failure of opening protected data, it says nothing about the data
// itself, which must then be left as it is.
class KeyUnavailableError : public IoError {
public:
    using IoError::IoError;
};
