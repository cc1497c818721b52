/*
 * Ties the engine's table store to the lifetime of an object: the constructor installs the table
 * files, the saves go through the flush timer, and the destructor detaches the store. A save is
 * judged by whether the count of failed saves grew while it ran.
 */
#include "app/HeadlessTables.h"

#include "engine/TableRegistry.h"

HeadlessTables::HeadlessTables() : FTimer(Engine::TableFiles()) {
    Engine::InstallTableFiles();
}

HeadlessTables::~HeadlessTables() {
    // Saves only if nobody has called SaveAtExit yet; exceptions are swallowed because one leaving
    // a destructor would end the program.
    if (!FSavedAtExit) {
        try {
            SaveAtExit();
        } catch (...) {
            // Nothing can be reported any more.
        }
    }
    Engine::SetTableStore(nullptr);
}

bool HeadlessTables::SaveAfterRun() {
    const int failures = Engine::TableFiles().FailedSaves();
    FTimer.Tick();
    return Engine::TableFiles().FailedSaves() == failures;
}

bool HeadlessTables::SaveAtExit() {
    // Set before the flush, so that the destructor does not try again if the flush throws.
    FSavedAtExit = true;
    const int failures = Engine::TableFiles().FailedSaves();
    FTimer.FlushAtExit();
    return Engine::TableFiles().FailedSaves() == failures;
}
