// What the system asks of a screen saver, read from its command line.
#ifndef TAVRELLE_COMMAND_LINE_H
#define TAVRELLE_COMMAND_LINE_H

enum SaverMode {
    ModeConfigure,        // no argument: no owner
    ModeConfigureOwned,   // "c" or "c:<window>": that window, else the foreground window
    ModeFullScreen,   // "s"
    ModePreview,      // "p <window>" or "l <window>"
    ModePassword,     // "a <window>"
    ModeInvalid       // any other letter
};

struct SaverCommand {
    SaverMode mode;
    unsigned long window;   // the window number that followed the letter; 0 when none
};

// Leading blanks, "/" and "-" are passed over and the letter's case is ignored.
SaverCommand ParseCommandLine(const char *commandLine);

#endif
