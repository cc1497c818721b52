#pragma once

#include "app/HeadlessUi.h"

#include <cstdio>
#include <string>
#include <vector>

// A headless UI that remembers the message boxes it was asked to show, and
// is installed for the lifetime of the object.
class RecordingUi : public HeadlessUi {
public:
    RecordingUi() : HeadlessUi(stdout, FNull(), stdin) { SetUi(this); }
    ~RecordingUi() override { SetUi(nullptr); }

    void ShowMessage(BoxKind kind, const LString& text) override {
        Messages.push_back(text.ToStdString());
        Kinds.push_back(kind);
    }

    std::vector<std::string> Messages;
    std::vector<BoxKind> Kinds;

private:
    static std::FILE* FNull() {
        static std::FILE* null = std::fopen("/dev/null", "w");
        return null;
    }
};
