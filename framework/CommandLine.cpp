/*
 * Reads a mode letter and, except for full screen, the decimal window number behind it, in one
 * forward pass that ignores whatever follows.
 */
#include "framework/CommandLine.h"

static int IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

static unsigned long ReadWindowNumber(const char *p)
{
    // For "p:132" the scan starts at the colon and n becomes 1, 13, 132; without a digit it stays
    // 0.
    while (IsBlank(*p) || *p == ':')
        ++p;
    unsigned long n = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        n = n * 10 + (unsigned long)(*p - '0');
    return n;
}

SaverCommand ParseCommandLine(const char *commandLine)
{
    SaverCommand command = { ModeConfigure, 0 };
    // A null command line counts as an empty one and gives ModeConfigure.
    const char *p = commandLine ? commandLine : "";
    while (IsBlank(*p) || *p == '/' || *p == '-')
        ++p;
    if (*p == '\0')
        return command;

    char letter = *p++;
    if (letter >= 'A' && letter <= 'Z')
        letter = (char)(letter - 'A' + 'a');
    switch (letter) {
    case 'c': command.mode = ModeConfigureOwned; break;
    case 's': command.mode = ModeFullScreen; break;
    case 'p':
    case 'l': command.mode = ModePreview; break;
    case 'a': command.mode = ModePassword; break;
    default: command.mode = ModeInvalid; return command;
    }
    if (command.mode != ModeFullScreen)
        command.window = ReadWindowNumber(p);
    return command;
}
