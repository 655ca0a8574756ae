#pragma once

#include <QFont>

// The window's font: "MS Sans Serif" at 8 point, or the system's sans-serif face at 8 point where
// that is missing.
QFont DesignedFont();
