#pragma once

class QFont;

// The window's font: "MS Sans Serif" at 8 point, or the system's sans-serif face at 8 point where
// that is missing.
QFont DesignedFont();

// Gives the application the face the system draws its own font with, for the boxes and dialogs
// too, where Qt's font matching would take another one.
void TakeSystemFace();
