#pragma once

// What is wrong with a link the user typed, in the order the message texts rely on.
enum class SourceError { empty, invalidUrl, unsupportedScheme };
