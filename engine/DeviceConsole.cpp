#include "engine/DeviceConsole.h"

#include "common/UiHost.h"

void DeviceConsole::Write(std::string_view text) {
    Ui().ConsoleWrite(LString(text));
}

void DeviceConsole::NewLine() {
    Ui().ConsoleNewLine();
}

LString DeviceConsole::Read(bool oneCharacter) {
    bool atEnd = false;
    LString text = Ui().ConsoleRead(oneCharacter, atEnd);
    FAtEnd = atEnd;
    return text;
}
