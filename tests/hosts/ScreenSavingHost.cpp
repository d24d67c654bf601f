// Asks the system whether screen saving is on, as a process that starts
// now is told, and answers by its exit code: 1 on, 0 off, 2 when the system
// does not answer. A process keeps what it was told first, so the setup
// program's test asks through a new one each time.
#include <windows.h>

int main()
{
    BOOL on = FALSE;
    if (!SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &on, 0))
        return 2;
    return on ? 1 : 0;
}
