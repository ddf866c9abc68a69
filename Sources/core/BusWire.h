#pragma once

#include <cstddef>
#include <cstdint>

// The least of the D-Bus wire protocol a client needs to call a few methods on a bus: a
// Unix socket, EXTERNAL authentication, method calls with string, string-array and
// empty-dictionary arguments, and replies that carry a string, an unsigned integer or Unix
// file descriptors. It uses nothing but the C library, and no heap, so that the `tidymote`
// command loads nothing else. Anything it does not speak (other transports, the other byte
// order, messages larger than its buffers) makes it fail rather than guess.
//
// Nothing here waits past the time it is given, and the socket is never left to block: a
// bus that accepts and never answers costs that long and no longer. (The bus library Qt
// uses waits for the authentication without any limit.)
class BusWire {
public:
    enum class Failure {
        none,
        unsupported, // an address or a peer it does not speak: another transport, byte order
        unreachable, // nothing listens at the address
        silent,      // no answer in time
        refused,     // the bus refused the authentication
        broken,      // the connection closed, or what came is not D-Bus
        cancelled,   // told to give up
    };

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

    class Reply {
    public:
        Reply() = default;
        ~Reply();
        Reply(const Reply&) = delete;
        Reply& operator=(const Reply&) = delete;

        // A method return; otherwise an error (errorName set) or nothing in time.
        bool ok = false;
        char errorName[256] = "";
        char signature[256] = "";
        unsigned char body[4096];
        std::size_t length = 0;

        bool readString(char (&out)[256]) const;
        bool readUint32(std::uint32_t& out) const;
        // The descriptor that the body's first value (a 'h') names, which the caller then
        // closes; -1 when there is none.
        int takeFileDescriptor();

    private:
        friend class BusWire;
        static constexpr int maximumFds = 4;
        void clear();
        int fds_[maximumFds] = {-1, -1, -1, -1};
        int fdCount_ = 0;
    };

    BusWire() = default;
    ~BusWire();
    BusWire(const BusWire&) = delete;
    BusWire& operator=(const BusWire&) = delete;

    // Connects to the bus (DBUS_SESSION_BUS_ADDRESS or the user session's socket;
    // DBUS_SYSTEM_BUS_ADDRESS or the system's socket), authenticates and says hello. The
    // answers are read with the first call's, or by hello(). `fileDescriptors` asks the bus
    // to pass them.
    bool connectToSessionBus(int timeoutMs);
    bool connectToSystemBus(int timeoutMs, bool fileDescriptors);
    // The same over a socket already connected to a bus, which this then owns.
    bool connectOverSocket(int fd, int timeoutMs, bool fileDescriptors);

    // Waits up to `timeoutMs` for the bus to answer the hello: true once it has.
    bool hello(int timeoutMs);
    // Sends `call` and waits up to `timeoutMs` for its reply; false when the connection
    // failed or nothing came in time. An error reply is a reply.
    bool call(const Call& call, int timeoutMs, Reply& reply);

    // Every wait gives up as soon as `fd` is readable.
    void cancelWhenReadable(int fd) { cancel_ = fd; }

    // Why the last connect, hello or call failed, and a line that says so.
    Failure failure() const { return failure_; }
    const char* failureText() const { return failureText_; }

    static long long nowMs();

private:
    static constexpr int maximumPendingFds = 16;

    bool connectTo(const char* address, bool fallbackToRuntimeDir, int timeoutMs, bool fileDescriptors);
    bool begin(int timeoutMs, bool fileDescriptors);
    bool fail(Failure failure, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Waits until the socket is ready for `events` or `deadline` (ms) has passed.
    bool waitFor(short events, long long deadline);
    bool sendAll(const void* bytes, std::size_t length, long long deadline);
    // Reads at least `wanted` bytes into the buffer, waiting until `deadline` (ms).
    bool fill(std::size_t wanted, long long deadline);
    bool receive(long long deadline);
    bool readAuthAnswers(long long deadline);
    bool readLine(long long deadline, char (&line)[128]);
    bool readReply(std::uint32_t serial, long long deadline, Reply& reply);
    std::uint32_t write(const Call& call, long long deadline);
    void closePendingFds(int count);

    int fd_ = -1;
    int cancel_ = -1;
    std::uint32_t serial_ = 0;
    std::uint32_t helloSerial_ = 0;
    bool helloAnswered_ = false;
    // Lines of the authentication still to be read: its OK, and the answer to the request
    // for descriptors.
    int authLinesLeft_ = 0;
    bool fdsAsked_ = false;
    bool fdsAgreed_ = false;
    Failure failure_ = Failure::none;
    char failureText_[256] = "";
    unsigned char in_[64 * 1024];
    std::size_t inLength_ = 0;
    // Descriptors received and not yet matched to the message they came with, in order.
    int pendingFds_[maximumPendingFds];
    int pendingFdCount_ = 0;
};
