#include "FontConfiguration.h"

#include <mutex>
#include <system_error>
#include <thread>

#ifdef TESSALY_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

void FontConfiguration::loadInBackground()
{
#ifdef TESSALY_HAVE_FONTCONFIG
    static std::once_flag once;
    std::call_once(once, [] {
        try {
            // Detached: it holds nothing of the app's, and a process that
            // ends first has no use for what it reads.
            std::thread([] { FcInit(); }).detach();
        } catch (const std::system_error&) {
            // Without a thread the configuration is read on first use, as before.
        }
    });
#endif
}
