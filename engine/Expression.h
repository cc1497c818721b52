#pragma once

#include "engine/Interpreter.h"

#include <cstdint>

// Expressions, read from the front of the text and consumed as they are read.
// Every value is a text; arithmetic converts with TextToNumber and writes
// its results with FormatNumber.
namespace Engine {

// One expression at top level; Mark is left where it ended.
LString EvaluateExpression(Interpreter& in);
// One primary: a literal, a unary operator and its primary, parentheses, a
// call, a `$` name or a variable.
LString EvaluatePrimary(Interpreter& in);
// An expression as a number truncated toward zero to its low 32 bits; error
// 7 when it is not finite or reaches 2^63 in size.
int32_t EvaluateInteger(Interpreter& in);

// The text of a number; error 7 for infinity and NaN.
LString FormatNumber(long double value);

// "1" or "0".
inline LString TruthText(bool value) {
    return LString(value ? '1' : '0');
}

} // namespace Engine
