#pragma once

// Times the grade key and Remove Last in Zelmo's window and in the bare window at every history
// size, on the platform this process runs on, and prints the medians as figures named Prefix
// "key" and Prefix "remove". With WithSaves, also times saving the longest histories.
void MeasureWindows(const char* Prefix, bool WithSaves);
