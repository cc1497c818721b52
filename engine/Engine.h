#pragma once

// The macro engine as the rest of the program sees it: running code objects
// and typed lines, scopes, output devices and the value of the last Q.

#include "base/Errors.h"
#include "base/LString.h"
#include "engine/Code.h"
#include "engine/Device.h"
#include "engine/Interpreter.h"

#include <memory>
#include <vector>

namespace Engine {

// At start-up: the console as device "CON" (current input and output) and
// a fresh root scope. Calling it again starts over the same way.
void Initialize();

// Runs `code` from `label` (from line 0 when the label is empty) with the
// arguments bound to the label's parameters. False, running nothing, for a
// non-empty label the code does not have. Sets Result(). Errors are MError,
// placed in the code's file.
bool Run(TCode& code, const LString& label, std::vector<LString> arguments = {},
         CancelCheck cancel = nullptr);

// As Run, with the arguments bound to the names of the packed list `names`
// (the attributes of a user tag).
bool RunTag(TCode& code, const LString& label, std::vector<LString> arguments, CancelCheck cancel,
            const LString& names);

// Runs one typed line: no code object, no labels; errors are placed by
// column in the line.
void RunLine(const LString& text, CancelCheck cancel = nullptr);

// The value given by the last Q (empty for a Q without argument).
const LString& Result();

// Deletes every scope above the root scope; root variables stay.
void ResetScopes();

// Appends the device to the device list and makes it the current output.
void AddOutputDevice(const LString& name, std::unique_ptr<Device> device);

// Runs a label of a module for the program (the tag panel, new documents):
// every scope above the root is dropped, the module is loaded if needed and
// the label runs with UserInterface().PollBreak as its cancel check. Gives the value of
// its Q; error 1 when the module has no such label.
LString CallModuleLabel(const LString& module, const LString& label,
                        std::vector<LString> arguments = {});

// Finishes and deletes every device but the console, which is then the only
// device, current for reading and writing. Never throws; false when a file
// could not be closed (the last error tells why).
bool ResetDevices();

} // namespace Engine
