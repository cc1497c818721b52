#pragma once

#include "base/LString.h"

#include <QString>

// The one edge between program text (code-page bytes) and Qt: every byte maps
// to one QChar through the program's code page. Never use fromLocal8Bit,
// toLocal8Bit, qPrintable or fromLatin1 on program text.
QString ToQString(const LString& text);
QString ToQString(std::string_view bytes);
// Characters the code page lacks become '?'; `lossless` tells whether any did.
LString FromQString(const QString& text, bool* lossless = nullptr);

// Paths for display and from dialogs: program paths use `\`, the user sees
// and types native `/` paths.
QString ToNativeDisplayPath(const LString& programPath);
LString FromNativeDisplayPath(const QString& nativePath);
