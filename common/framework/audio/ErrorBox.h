#pragma once
#include <functional>
#include <string>

// How the sound code shows an error box. The program installs its message box; until
// then the text goes to the report log.
using AudioErrorBoxHandler = std::function<void(const std::string& text)>;
void SetAudioErrorBox(AudioErrorBoxHandler handler);
void ShowAudioErrorBox(const std::string& text);

// "メモリが不足しています！" in an error box, then the program is asked to close.
void ReportAudioOutOfMemory();
