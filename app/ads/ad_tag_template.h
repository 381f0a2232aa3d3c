#pragma once

#include <QString>

// The VAST ad tag URL template of this build, with its "[TIMESTAMP]" and "[CACHEBUSTER]"
// macros; empty (no ads) unless the build sets one.
QString adTagTemplate();
