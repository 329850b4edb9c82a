#pragma once
#include <functional>
#include <string>

// How the sound code shows an error box: the program's error box unless a handler is set.
using AudioErrorBoxHandler = std::function<void(const std::string& text)>;
void SetAudioErrorBox(AudioErrorBoxHandler handler);
void ShowAudioErrorBox(const std::string& text);

// The out-of-memory box, then the program is asked to close.
void ReportAudioOutOfMemory();
