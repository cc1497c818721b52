/*
 * Runs a macro body inside a prepared engine and turns its outcome into an exit status. The
 * interrupt handler, the engine and the table store are set up before the body starts; afterwards
 * the output devices are reset, errors are reported and the tables are saved twice, once for the
 * run and once for the exit. The first problem decides the status, since later steps replace it
 * only while it is still 0.
 */
#include "app/HeadlessRun.h"

#include "app/Commands.h"
#include "app/ErrorReport.h"
#include "app/HeadlessTables.h"
#include "common/Messages.h"
#include "engine/Engine.h"
#include "platform/Interrupt.h"

#include <cstdio>
#include <exception>

int RunHeadless(const HeadlessRunBody& body, const EngineErrorReport& report) {
    platform::InstallInterruptHandler();
    Engine::Initialize();
    HeadlessTables tables;
    bool cancelled = false;
    // TakeInterrupt consumes the signal, so the result is remembered in `cancelled`; later polls
    // then go on answering true.
    const Engine::CancelCheck cancel = [&cancelled] {
        if (platform::TakeInterrupt())
            cancelled = true;
        return cancelled;
    };
    int status = 0;
    try {
        body(cancel);
        // After a normal run a failed device reset counts as an error of its own. In the handlers
        // its result is ignored, because an error is already being reported.
        if (!Engine::ResetDevices())
            throw EDos();
    } catch (const MError& error) {
        Engine::ResetDevices();
        std::fflush(stdout);
        report(error);
        // A wait that Ctrl+C ended fails as an interrupted system call.
        status = error.Code == Engine::ErrCancelled || platform::InterruptPending()
                     ? ExitInterrupted()
                     : ExitError;
    } catch (const Exception& error) {
        Engine::ResetDevices();
        std::fflush(stdout);
        ReportFailure(error);
        // Here the remembered flag decides: a failure that follows a poll which took the interrupt
        // counts as an interruption.
        status = cancelled ? ExitInterrupted() : ExitError;
    } catch (const std::exception& error) {
        Engine::ResetDevices();
        std::fflush(stdout);
        ReportFailure(error);
        status = ExitError;
    }
    std::fflush(stdout);
    // Changes made before an error are kept, as the desktop's timer would.
    if (!tables.SaveAfterRun() && status == 0)
        status = ExitError;
    if (status == 0 && platform::TakeInterrupt()) {
        // Ctrl+C during the last command, after the last poll.
        PrintErrorLine(Mes(100001 + Engine::ErrCancelled));
        status = ExitInterrupted();
    }
    if (!tables.SaveAtExit() && status == 0)
        status = ExitError;
    return status;
}
