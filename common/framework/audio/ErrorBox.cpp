#include "framework/audio/ErrorBox.h"

#include "framework/CheckedVector.h"
#include "framework/MessageBox.h"

#include <mutex>

namespace {

std::mutex g_lock;
AudioErrorBoxHandler g_handler;

} // namespace

void SetAudioErrorBox(AudioErrorBoxHandler handler)
{
    std::lock_guard lock(g_lock);
    g_handler = std::move(handler);
}

void ShowAudioErrorBox(const std::string& text)
{
    AudioErrorBoxHandler handler;
    {
        std::lock_guard lock(g_lock);
        handler = g_handler;
    }
    if (handler)
        handler(text);
    else
        ErrMesBox(text.c_str());
}

void ReportAudioOutOfMemory()
{
    ReportOutOfMemory();
}
