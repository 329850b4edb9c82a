// "System.ini" as the game reads it at start-up, with the keys of a new project.
#include "FuzzSupport.h"
#include "app/SystemIni.h"
#include "data/SystemData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const cSystemData system;
    WriteFuzzInput("System.ini", data, size);
    SystemSettings settings;
    SetSystemSettingDefaults(settings, system.m_IniKeys);
    ReadSystemIni("System.ini", settings, system.m_IniKeys);
    return 0;
}
