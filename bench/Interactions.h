#pragma once

// Times what a person waits for in Zelmo's window and in the bare window, both holding Size
// records, added one by one or, with Pasted, pasted at once, on the X server this process runs
// on: input sent through the server, the clock stopped by the frame that shows it. Prints p50,
// p99 and the maximum of each interaction as figures, in microseconds, named with " pasted"
// after the interaction for a pasted history.
void MeasureInteractions(int Size, bool Pasted);
