#pragma once

class QMenu;

// An edit box's context menu holds Undo, Cut, Copy, Paste, Delete and Select All; Qt's also
// has Redo, which takes that away.
void RemoveRedo(QMenu& Menu);
