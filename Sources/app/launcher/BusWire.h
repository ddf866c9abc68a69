#pragma once

#include <cstddef>
#include <cstdint>

// The least of the D-Bus wire protocol a client needs to call a few methods on the session
// bus: a Unix socket, EXTERNAL authentication, method calls with string, string-array and
// empty-dictionary arguments, and replies that carry a string or an unsigned integer. It
// uses nothing but the C library, and no heap. Anything it does not speak (other
// transports, the other byte order, messages larger than its buffers) makes it fail
// rather than guess.
class BusWire {
public:
    // A method call, written as it is built.
    class Call {
    public:
        // `signature` is the body's, as the arguments will be appended.
        Call(const char* destination, const char* path, const char* interface, const char* member,
             const char* signature);

        void appendString(const char* text);
        // False when one of them is not UTF-8, which the bus would refuse.
        bool appendStringArray(int count, char* const* texts);
        void appendEmptyDictionary();

    private:
        friend class BusWire;
        void align(std::size_t to);
        void put(const void* bytes, std::size_t length);
        void putUint32(std::uint32_t value);

        const char* destination_;
        const char* path_;
        const char* interface_;
        const char* member_;
        const char* signature_;
        unsigned char body_[32 * 1024];
        std::size_t length_ = 0;
        bool overflow_ = false;
    };

    struct Reply {
        // A method return; otherwise an error (errorName set) or nothing in time.
        bool ok = false;
        char errorName[256] = "";
        unsigned char body[4096];
        std::size_t length = 0;

        bool readString(char (&out)[256]) const;
        bool readUint32(std::uint32_t& out) const;
    };

    BusWire() = default;
    ~BusWire();
    BusWire(const BusWire&) = delete;
    BusWire& operator=(const BusWire&) = delete;

    // Connects, authenticates and says hello. The answers are read with the first call's.
    bool connectToSessionBus();
    // Sends `call` and waits up to `timeoutMs` for its reply; false when the connection
    // failed or nothing came in time.
    bool call(const Call& call, int timeoutMs, Reply& reply);

private:
    bool sendAll(const void* bytes, std::size_t length);
    // Reads at least `wanted` bytes into the buffer, waiting until `deadline` (ms).
    bool fill(std::size_t wanted, long long deadline);
    bool readAuthAnswer(long long deadline);
    std::uint32_t write(const Call& call);

    int fd_ = -1;
    std::uint32_t serial_ = 0;
    bool authAnswered_ = false;
    unsigned char in_[64 * 1024];
    std::size_t inLength_ = 0;
};
