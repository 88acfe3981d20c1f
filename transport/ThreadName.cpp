/*
 * Names the calling thread, copying at most 15 characters into a zeroed 16-byte buffer so the name
 * stays terminated and within Linux's limit.
 */
#include "transport/ThreadName.h"

#include <cstring>
#include <pthread.h>

namespace t47 {

void NameThisThread(const char* name)
{
    char shortName[16] = {};
    std::strncpy(shortName, name, sizeof shortName - 1);
    pthread_setname_np(pthread_self(), shortName);
}

} // namespace t47
