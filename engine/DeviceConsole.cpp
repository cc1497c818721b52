/*
 * Passes console calls on to the user interface; the only state kept is the end-of-input flag, set
 * anew by Read.
 */
#include "engine/DeviceConsole.h"

#include "common/UiHost.h"

void DeviceConsole::Write(std::string_view text) {
    UserInterface().ConsoleWrite(LString(text));
}

void DeviceConsole::NewLine() {
    UserInterface().ConsoleNewLine();
}

LString DeviceConsole::Read(bool oneCharacter) {
    bool atEnd = false;
    LString text = UserInterface().ConsoleRead(oneCharacter, atEnd);
    FAtEnd = atEnd;
    return text;
}
