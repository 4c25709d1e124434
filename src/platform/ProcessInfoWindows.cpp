#include "ProcessInfo.h"

#include <windows.h>

int ProcessInfo::id()
{
    return (int) GetCurrentProcessId();
}
