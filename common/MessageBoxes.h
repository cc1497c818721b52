#pragma once

#include "base/LString.h"

// Modal message boxes with ProgramTitle as caption, shown through UserInterface(). A
// text is shown as it is; a message number shows Mes of it, formatted with
// FormatMes when arguments are given.
void ErrorBox(const LString& text);
void ErrorBox(int number);
void ErrorBox(int number, const LString& a1);
void ErrorBox(int number, const LString& a1, const LString& a2);

void WarningBox(const LString& text);
void WarningBox(int number);
void WarningBox(int number, const LString& a1);

void InfoBox(const LString& text);
void InfoBox(int number);
void InfoBox(int number, const LString& a1);

// A question with Yes and No; the default button is Yes when `defaultYes`.
// True exactly when Yes is chosen.
bool AskYesNo(const LString& text, bool defaultYes);
bool AskYesNo(int number, bool defaultYes);
bool AskYesNo(int number, const LString& a1, bool defaultYes);
