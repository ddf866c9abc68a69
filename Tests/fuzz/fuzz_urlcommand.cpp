// Feeds arbitrary bytes through the URL command handling: parsing, the word list, the
// grammar and the logged form. Built as a libFuzzer target with clang (TIDYMOTE_FUZZ=ON),
// and in every build as a replay of the seed corpus (see replay_main.cpp).
#include "UrlCommand.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

void run(const QString& text) {
    const std::optional<QStringList> words = UrlCommand::words(text);
    if (!words)
        return;
    check(text.size() <= UrlCommand::maximumLength);
    check(text.startsWith(QLatin1String("tidymote:")));
    check(!words->isEmpty());
    for (const QString& word : *words)
        check(word == word.toLower() && word != QLatin1String("/"));

    const UrlCommand::Command command = UrlCommand::command(*words);
    if (command.kind != UrlCommand::Command::lock)
        check(!command.mode);

    // The logged form must stay one line of printable text.
    const QString logged = UrlCommand::quotedList(*words);
    check(logged.startsWith(QLatin1Char('[')) && logged.endsWith(QLatin1Char(']')));
    for (const char32_t c : logged.toUcs4())
        check(c >= 0x20 && c != 0x7f && !(c >= 0x80 && c < 0xa0) && c != 0x2028 && c != 0x2029);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto* bytes = reinterpret_cast<const char*>(data);
    const auto length = static_cast<qsizetype>(size);
    run(QString::fromUtf8(bytes, length));
    run(QString::fromLatin1(bytes, length));
    return 0;
}
