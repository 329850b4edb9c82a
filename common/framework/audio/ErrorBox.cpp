#include "framework/audio/ErrorBox.h"

#include "framework/CheckedVector.h"
#include "framework/Log.h"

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
        WriteLog("%s", text.c_str());
}

void ReportAudioOutOfMemory()
{
    // "メモリが不足しています！"
    ShowAudioErrorBox("\x83\x81\x83\x82\x83\x8A\x82\xAA\x95s\x91\xAB\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81I");
    RequestFatalClose();
}
