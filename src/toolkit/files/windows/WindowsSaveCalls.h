#pragma once

#ifdef _WIN32
#include <windows.h>

// The calls through which the Windows writer reaches the disk, replaceable so that a test can
// make each of them fail as a full disk or a file in use would.
struct WindowsSaveCalls {
    BOOL(WINAPI* Write)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED) = ::WriteFile;
    BOOL(WINAPI* Flush)(HANDLE) = ::FlushFileBuffers;
    BOOL(WINAPI* Close)(HANDLE) = ::CloseHandle;
    BOOL(WINAPI* Replace)(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) = ::ReplaceFileW;
    BOOL(WINAPI* Move)(LPCWSTR, LPCWSTR, DWORD) = ::MoveFileExW;
};

WindowsSaveCalls& WindowsCalls();
#endif
