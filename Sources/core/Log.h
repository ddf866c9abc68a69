#pragma once

#include <string>
#include <string_view>
#include <utility>

// The debug log: one stamped line per message on standard error, on only when the
// process starts with TIDYMOTE_LOG=debug.
namespace Log {

// Read once, on first use, from the environment.
bool enabled();

// Writes "[HH:mm:ss.SSS] line\n" in one write(2); the stamp is local time.
void write(std::string_view line);

// `message` is a callable producing the text; it runs only when the log is on.
template <typename Message>
void debug(Message&& message) {
    if (!enabled())
        return;
    write(std::string_view(std::string(std::forward<Message>(message)())));
}

} // namespace Log
