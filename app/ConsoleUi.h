#pragma once

#include "app/HeadlessUi.h"

// The headless user interface whose messages go through the console, above
// a status line; with --quiet only the errors are printed.
class ConsoleUi : public HeadlessUi {
public:
    void ShowMessage(BoxKind kind, const LString& text) override;
    bool AskYesNo(const LString& text, bool defaultYes) override;
    int MessageBox(const LString& text, const LString& caption, unsigned flags) override;
};
