#pragma once

#include <stdexcept>

// The stored playlist sources could not be read (the user's key was out of reach): nothing that
// would write them is done until they have been read.
class SourcesUnreadableError : public std::runtime_error {
public:
    SourcesUnreadableError() : std::runtime_error("Las listas guardadas no se pudieron leer") {}
};
