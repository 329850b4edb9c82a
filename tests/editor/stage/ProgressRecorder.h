#pragma once
#include "framework/MessageBox.h"
#include "framework/ShiftJis.h"
#include "stage/Progress.h"

#include <string>
#include <vector>

// The notices a task shows ("notice / caption", UTF-8), and how many boxes had been shown
// when the last one closed.
class ProgressRecorder : public IProgressHost {
public:
    explicit ProgressRecorder(const ScriptedMessageBoxes& boxes) : boxes_(boxes) {}
    void ShowProgress(const char* text, const char* title) override
    {
        shown.push_back(SjisToUtf8(text) + " / " + SjisToUtf8(title));
        ++open;
    }
    void CloseProgress() override
    {
        --open;
        boxesAtClose = boxes_.Boxes().size();
    }

    std::vector<std::string> shown;
    int open = 0;
    size_t boxesAtClose = 0;

private:
    const ScriptedMessageBoxes& boxes_;
};
