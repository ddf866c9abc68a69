#include "Log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace Log {

bool enabled() {
    // A function-local static is initialised exactly once, even with racing first calls.
    static const bool on = [] {
        const char* value = std::getenv("TIDYMOTE_LOG");
        return value != nullptr && std::strcmp(value, "debug") == 0;
    }();
    return on;
}

void write(std::string_view message) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);

    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d.%03d] ", local.tm_hour, local.tm_min,
                  local.tm_sec, static_cast<int>(millis));
    std::string line;
    line.reserve(message.size() + 20);
    line.append(stamp).append(message).push_back('\n');

    // One write per line keeps lines whole when several writers share standard error.
    const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
}

} // namespace Log
