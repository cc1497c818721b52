#include "engine/Interpreter.h"
#include "project/Project.h"
