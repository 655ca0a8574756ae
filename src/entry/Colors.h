#pragma once

#include "toolkit/Classes.h"

// A code field whose text has its required length is lime; any other length is light red.
constexpr TColor clLightRed = 0x00AAAAFF;
