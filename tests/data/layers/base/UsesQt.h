#include <QString>
#include "base/LString.h"
