// The built screen saver started as the system starts it, watched from outside.
#ifndef TAVRELLE_SAVER_PROCESS_H
#define TAVRELLE_SAVER_PROCESS_H

#include <windows.h>
#include <string>

class SaverProcess {
public:
    // program: the .scr to start; the process is ended, if still running, with the object.
    SaverProcess(const std::string &program, const std::string &arguments);
    ~SaverProcess();
    SaverProcess(const SaverProcess &) = delete;
    SaverProcess &operator=(const SaverProcess &) = delete;

    // The exit code, or STILL_ACTIVE when it is still running after the wait.
    DWORD WaitForExit(DWORD milliseconds);
    DWORD Id() const { return info.dwProcessId; }

private:
    PROCESS_INFORMATION info;
    bool started;
};

// Waits for a visible top-level window of that class owned by the process; NULL on time-out.
HWND WaitForWindow(DWORD process, const char *className, DWORD milliseconds = 15000);

// A key pressed and released through the system's input queue.
void SendKeyPress(WORD key);

// The saver still runs, and a key press ends it with 0.
void ExpectAKeyPressEnds(SaverProcess &saver);

#endif
