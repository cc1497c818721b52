#pragma once

#include "base/Errors.h"
#include "engine/Interpreter.h"

#include <functional>

// The macro run of a headless sub-command (`run`, `run -f`, `page`). The
// program's table files are the engine's table store while it lasts and are
// saved after the run, also after an error. Errors are printed on standard
// error: engine errors through `report`, the others as "zimra: message".
// Returns the exit status: 0, 1 on an error or a failed save,
// ExitInterrupted() when the run was cancelled by SIGINT, SIGTERM or SIGHUP.
using HeadlessRunBody = std::function<void(const Engine::CancelCheck& cancel)>;
using EngineErrorReport = std::function<void(const MError& error)>;

int RunHeadless(const HeadlessRunBody& body, const EngineErrorReport& report);
