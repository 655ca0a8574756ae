#pragma once

// How long a test waits for what it looks for, in milliseconds: a window to become active or be
// drawn, a change to arrive, a child process. Generous, since the machine may be busy with other
// tests and the sanitizer build is slow: only a hang or a wrong result reaches it.
constexpr int PatienceMs = 90000;
