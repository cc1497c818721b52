/*
 * Compiles the open project inside its own table store and reports success only when both the
 * compile and the table save succeeded.
 */
#include "app/MakeForPublish.h"

#include "app/HeadlessCompile.h"
#include "app/HeadlessTables.h"
#include "engine/Engine.h"

bool MakeProjectForPublish(bool make) {
    Engine::Initialize();
    HeadlessTables tables;
    const bool made = CompileOpenProject(make) == 0;
    // SaveAtExit stands first because && would skip it after a failed compile.
    return tables.SaveAtExit() && made;
}
