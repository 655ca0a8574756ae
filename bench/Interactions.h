#pragma once

// Times what a person waits for in Zelmo's window and in the bare window, both holding Size
// records, on the X server this process runs on: input sent through the server, the clock
// stopped by the frame that shows it. Prints p50, p99 and the maximum of each interaction as
// figures, in microseconds.
void MeasureInteractions(int Size);
