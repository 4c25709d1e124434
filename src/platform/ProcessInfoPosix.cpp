#include "ProcessInfo.h"

#include <unistd.h>

int ProcessInfo::id()
{
    return (int) ::getpid();
}
