/*
 * Asks the default question behind a pressed Cancel and tallies a run's outcomes, one counter for
 * each Add.
 */
#include "project/CompileProgress.h"

#include "common/MessageBoxes.h"

namespace {

constexpr int MesStopQuestion = 9;

} // namespace

bool CompileProgress::ConfirmCancel() {
    return AskYesNo(MesStopQuestion, false);
}

void CompileCounts::Add(CompileOutcome outcome) {
    // There is no default case, so a new outcome needs a case here and a term in Total.
    switch (outcome) {
    case CompileOutcome::Compiled:
        ++compiled;
        break;
    case CompileOutcome::Copied:
        ++copied;
        break;
    case CompileOutcome::Unchanged:
        ++unchanged;
        break;
    case CompileOutcome::UpToDate:
        ++upToDate;
        break;
    case CompileOutcome::NoOutput:
        ++noOutput;
        break;
    case CompileOutcome::Disabled:
        ++disabled;
        break;
    }
}
