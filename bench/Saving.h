#pragma once

class ZelmoSubject;

// Times saving the window's history over an earlier save, beside a plain Qt program saving the
// same list safely, and saving it after the user typed into the list; prints the medians as the
// figures "save" and "save after typing", in milliseconds.
void MeasureSaves(ZelmoSubject& Zelmo);
