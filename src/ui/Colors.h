#pragma once

#include "toolkit/base/Classes.h"

// The validity colours: a code field whose text has its required length is lime; any other
// length is light red.
constexpr TColor clLime = 0x0000FF00;
constexpr TColor clLightRed = 0x00AAAAFF;
