#pragma once

#include "Figures.h"

#include <QString>

#include <vector>

// The programs as a person meets them: the shipped Zelmo and the bare Qt window, each started
// as a process of its own on Display and driven only through the X server, a history of Size
// records pasted into its list from another X client. Every first showing is one sample; the
// grade key and Remove Last a few. Zelmo's figure beside the bare window's.
std::vector<Figure> MeasureOwnProcesses(const QString& Display, const QString& ZelmoProgram,
                                        const QString& BareProgram, int Size);

// What the clipboard's owner runs: the records, in a process of its own, until it is ended.
// With EndsWithLineBreak the last record ends with a line break, as Zelmo's list leaves it.
int HoldRecordsOnClipboard(int Size, bool EndsWithLineBreak);
