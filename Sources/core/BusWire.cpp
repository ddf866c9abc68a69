/*
 * Sends D-Bus method calls over a Unix socket and waits for their replies, using nothing but POSIX
 * calls. Connecting finds a socket or takes a ready one, then sends the authentication and the
 * hello without reading anything; the answers are consumed by the first readReply. A Call collects
 * its arguments in a body, write frames and sends it, and readReply finds the answer by serial
 * number, dropping other messages on the way. Incoming bytes gather in in_ and descriptors in
 * pendingFds_; both are consumed from the front, one message at a time, so they stay in step.
 * Waiting is bounded by a monotonic deadline and ends early when cancel_ becomes readable.
 */
#include "BusWire.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// The first byte of a message names its byte order. Integers are copied in and out as they lie in
// memory, so this mark must match the machine, and readReply turns away messages that carry the
// other one.
constexpr unsigned char ownByteOrder = 'l';
#else
constexpr unsigned char ownByteOrder = 'B';
#endif

// The message types of the D-Bus header that matter here. Signals have a type of their own, which
// readReply passes over because it matches neither kind of answer.
enum : unsigned char { methodCall = 1, methodReturn = 2, error = 3 };
// Header field codes as D-Bus numbers them. Code 7, the sender, is left out: readReply steps over
// fields it does not use by their value type.
enum : unsigned char {
    fieldPath = 1,
    fieldInterface = 2,
    fieldMember = 3,
    fieldErrorName = 4,
    fieldReplySerial = 5,
    fieldDestination = 6,
    fieldSignature = 8,
    fieldUnixFds = 9,
};

// Where the system's bus listens when nobody says.
constexpr const char* systemBusDefault = "unix:path=/var/run/dbus/system_bus_socket";
// An authentication line is a word and a GUID or an error text: anything longer is not one.
constexpr std::size_t longestAuthLine = 127;

// Copied rather than read through a cast pointer, which would break the aliasing rules and require
// an aligned address.
std::uint32_t readUint32At(const unsigned char* bytes) {
    std::uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Well-formed UTF-8 without overlong forms, surrogates or code points past U+10FFFF.
bool isUtf8(const unsigned char* text) {
    while (*text) {
        const unsigned char lead = *text++;
        if (lead < 0x80)
            continue;
        // How many continuation bytes must follow, and the code point gathered so far from the
        // lead byte's payload bits.
        int more;
        std::uint32_t point;
        // Leads 0xc0 and 0xc1 could only begin overlong forms, and those from 0xf5 up lie past the
        // last code point, so the ranges leave them out.
        if (lead >= 0xc2 && lead <= 0xdf) {
            more = 1;
            point = lead & 0x1f;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            more = 2;
            point = lead & 0x0f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            more = 3;
            point = lead & 0x07;
        } else {
            return false;
        }
        // A text cut off inside a sequence fails here too: its terminating zero is no continuation
        // byte, so the loop does not run past the end.
        for (int i = 0; i < more; ++i, ++text) {
            if ((*text & 0xc0) != 0x80)
                return false;
            point = (point << 6) | (*text & 0x3f);
        }
        // The lead byte alone does not rule out every bad form. The bytes e0 80 80 add up to 0,
        // below the 0x800 that three bytes start at, and ed a0 80 add up to 0xd800, a surrogate;
        // both are refused. The bytes c3 a9 give 0xe9 and pass.
        if ((more == 2 && point < 0x800) || (more == 3 && (point < 0x10000 || point > 0x10ffff))
            || (point >= 0xd800 && point <= 0xdfff))
            return false;
    }
    return true;
}

// Writes a message's header fields, aligned as the protocol wants, into a fixed buffer.
struct HeaderWriter {
    // Offsets in this buffer are offsets in the message, since the header comes first; that is
    // what makes align correct.
    unsigned char bytes[2048];
    std::size_t length = 0;
    bool overflow = false;

    // Pads with zero bytes, as D-Bus requires. The overflow test ends the loop: once put refuses a
    // byte, length no longer moves.
    void align(std::size_t to) {
        while (length % to != 0 && !overflow)
            put("\0", 1);
    }
    // Copies all of the data or none of it. The overflow flag stays set, so write can check it
    // once at the end instead of after each field.
    void put(const void* data, std::size_t size) {
        if (length + size > sizeof bytes) {
            overflow = true;
            return;
        }
        std::memcpy(bytes + length, data, size);
        length += size;
    }
    void putUint32(std::uint32_t value) {
        align(4);
        put(&value, sizeof value);
    }
    // A field with a string or object-path value ('s' or 'o').
    void field(unsigned char code, char type, const char* text) {
        // Each field is a structure, which starts on a multiple of 8. Its four head bytes are the
        // code, a one-letter signature with its length and terminator, so the text's length lands
        // on a multiple of 4. A 21-character path written at 16 has its length at 20 and its text
        // at 24, and ends at 46; the next field starts at 48.
        align(8);
        const unsigned char head[4] = {code, 1, static_cast<unsigned char>(type), 0};
        put(head, sizeof head);
        const std::size_t size = std::strlen(text);
        putUint32(std::uint32_t(size));
        put(text, size + 1);
    }
    // A signature's length is one byte rather than four and needs no alignment, so this cannot go
    // through field. The byte limits a signature to 255 characters.
    void signatureField(const char* signature) {
        align(8);
        const std::size_t size = std::strlen(signature);
        const unsigned char head[5] = {fieldSignature, 1, 'g', 0, static_cast<unsigned char>(size)};
        put(head, sizeof head);
        put(signature, size + 1);
    }
};

} // namespace

BusWire::Call::Call(const char* destination, const char* path, const char* interface,
                    const char* member, const char* signature)
    : destination_(destination), path_(path), interface_(interface), member_(member),
      signature_(signature) {}

// Counts from the start of the body. That agrees with the position in the message because write
// pads the header to a multiple of 8 before the body.
void BusWire::Call::align(std::size_t to) {
    while (length_ % to != 0 && !overflow_)
        put("\0", 1);
}

// Leaves the body untouched when the data does not fit and marks the call as overflowed; write
// then refuses to send it.
void BusWire::Call::put(const void* bytes, std::size_t length) {
    if (length_ + length > sizeof body_) {
        overflow_ = true;
        return;
    }
    std::memcpy(body_ + length_, bytes, length);
    length_ += length;
}

void BusWire::Call::putUint32(std::uint32_t value) {
    align(4);
    put(&value, sizeof value);
}

// The length leaves out the terminating zero, though the zero is sent. In an empty body "lock"
// takes 9 bytes: four for the length 4, then five for the text.
void BusWire::Call::appendString(const char* text) {
    const std::size_t size = std::strlen(text);
    putUint32(std::uint32_t(size));
    put(text, size + 1);
}

// Writes the array's length as zero and fills it in once the strings are there. For "a" and "bc"
// the strings take 6 bytes, 2 of padding and 7 more, so the length becomes 15. A text that is not
// UTF-8 returns false with the array half written and its length still zero, so such a call must
// be dropped, not sent.
bool BusWire::Call::appendStringArray(int count, char* const* texts) {
    putUint32(0);
    // Taken after putUint32, since alignment may have put padding before the length.
    const std::size_t lengthAt = length_ - 4;
    const std::size_t start = length_;
    for (int i = 0; i < count; ++i) {
        if (!isUtf8(reinterpret_cast<const unsigned char*>(texts[i])))
            return false;
        appendString(texts[i]);
    }
    const std::uint32_t size = std::uint32_t(length_ - start);
    if (!overflow_)
        std::memcpy(body_ + lengthAt, &size, sizeof size);
    return !overflow_;
}

void BusWire::Call::appendEmptyDictionary() {
    putUint32(0);
    // Dictionary entries align to 8, and the padding is there even with none.
    align(8);
}

// Reads a string at the start of the body, whatever the signature says. The shortest one is five
// bytes, a zero length and a terminator, and the longest that fits is 255 characters. A string
// reaching past the bytes kept in the reply gives false and leaves out as it was.
bool BusWire::Reply::readString(char (&out)[256]) const {
    if (length < 5)
        return false;
    const std::uint32_t size = readUint32At(body);
    if (size >= sizeof out || 4 + std::size_t(size) + 1 > length)
        return false;
    std::memcpy(out, body + 4, size);
    out[size] = '\0';
    return true;
}

bool BusWire::Reply::readUint32(std::uint32_t& out) const {
    if (length < 4)
        return false;
    out = readUint32At(body);
    return true;
}

// The body holds an index into the descriptors that came with the message, not a descriptor.
// Ownership passes to the caller: the slot becomes -1, so clear leaves that descriptor open and a
// second take returns -1.
int BusWire::Reply::takeFileDescriptor() {
    std::uint32_t index = 0;
    if (signature[0] != 'h' || !readUint32(index) || index >= std::uint32_t(fdCount_))
        return -1;
    const int fd = fds_[index];
    fds_[index] = -1;
    return fd;
}

// Closes the descriptors nobody took and empties the reply for another use. call runs this first,
// so descriptors left in a reused Reply do not survive the next call.
void BusWire::Reply::clear() {
    for (int i = 0; i < fdCount_; ++i) {
        if (fds_[i] >= 0)
            ::close(fds_[i]);
        fds_[i] = -1;
    }
    fdCount_ = 0;
    ok = false;
    errorName[0] = '\0';
    signature[0] = '\0';
    length = 0;
}

BusWire::Reply::~Reply() { clear(); }

// Descriptors still queued belong to messages that were never consumed, so no Reply owns them and
// they are closed here.
BusWire::~BusWire() {
    closePendingFds(pendingFdCount_);
    if (fd_ >= 0)
        ::close(fd_);
}

// The monotonic clock keeps deadlines right when the system's time is set while a wait is running.
long long BusWire::nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1'000'000;
}

// Returns false so that a caller can record a failure and leave in one statement. A later success
// does not clear what is recorded, so it means something only after a method has failed.
bool BusWire::fail(Failure failure, const char* format, ...) {
    failure_ = failure;
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(failureText_, sizeof failureText_, format, arguments);
    va_end(arguments);
    return false;
}

bool BusWire::connectToSessionBus(int timeoutMs) {
    // Without an address, where the bus of a systemd user session listens.
    return connectTo(std::getenv("DBUS_SESSION_BUS_ADDRESS"), true, timeoutMs, false);
}

// An address that is set but empty counts as unset, so connectTo always gets a real address here
// and needs no fallback.
bool BusWire::connectToSystemBus(int timeoutMs, bool fileDescriptors) {
    const char* given = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    return connectTo(given && *given ? given : systemBusDefault, false, timeoutMs, fileDescriptors);
}

// Builds the socket address, connects, and hands the time that is left to begin, so one timeout
// covers it all. An address this code cannot use fails as unsupported, while a socket that does
// not answer at the sole address given fails as unreachable.
bool BusWire::connectTo(const char* given, bool fallbackToRuntimeDir, int timeoutMs, bool fileDescriptors) {
    const long long deadline = nowMs() + timeoutMs;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::size_t nameLength = 0;
    bool abstract = false;
    // Other addresses follow, which the bus library would try in turn.
    bool moreFollow = false;
    if (given == nullptr || *given == '\0') {
        const char* runtime = fallbackToRuntimeDir ? std::getenv("XDG_RUNTIME_DIR") : nullptr;
        if (runtime == nullptr)
            return fail(Failure::unsupported, "no bus address is set");
        const int written = std::snprintf(address.sun_path, sizeof address.sun_path, "%s/bus", runtime);
        if (written <= 0 || std::size_t(written) >= sizeof address.sun_path)
            return fail(Failure::unsupported, "the runtime folder's name is too long");
        nameLength = std::size_t(written);
    } else {
        // The first address only, and only a Unix socket named by a path or an abstract
        // name: "unix:path=/run/user/1000/bus,guid=...", with %-escaped bytes.
        moreFollow = std::strchr(given, ';') != nullptr;
        if (std::strncmp(given, "unix:", 5) != 0)
            return fail(Failure::unsupported, "an address of another transport");
        const char* key = given + 5;
        bool found = false;
        // Walks the key=value pairs of the first address until one names a socket. Other keys,
        // such as a guid, are stepped over wherever they stand.
        while (*key && *key != ';' && !found) {
            const char* equals = std::strchr(key, '=');
            if (!equals)
                return fail(Failure::unsupported, "an address it cannot read");
            const bool isPath = std::strncmp(key, "path=", 5) == 0;
            const bool isAbstract = std::strncmp(key, "abstract=", 9) == 0;
            const char* value = equals + 1;
            const char* end = value + std::strcspn(value, ",;");
            if (isPath || isAbstract) {
                abstract = isAbstract;
                // An abstract name is marked by a zero first byte. The address was zeroed at the
                // start, so beginning at index 1 is enough.
                std::size_t at = abstract ? 1 : 0;
                for (const char* c = value; c < end; ++c) {
                    unsigned char byte = static_cast<unsigned char>(*c);
                    if (byte == '%') {
                        // Both hex digits must lie inside this value, or the escape would run into
                        // the next key. An escape such as %20 becomes one byte, 32, and parsed
                        // must have passed both digits.
                        if (end - c < 3)
                            return fail(Failure::unsupported, "an address it cannot read");
                        char hex[3] = {c[1], c[2], 0};
                        char* parsed = nullptr;
                        byte = static_cast<unsigned char>(std::strtoul(hex, &parsed, 16));
                        if (parsed != hex + 2)
                            return fail(Failure::unsupported, "an address it cannot read");
                        c += 2;
                    }
                    // The last byte stays zero, so a path is always terminated, both for connect
                    // and for the failure text.
                    if (at >= sizeof address.sun_path - 1)
                        return fail(Failure::unsupported, "a socket name too long");
                    address.sun_path[at++] = char(byte);
                }
                nameLength = at;
                found = true;
            }
            key = *end == ',' ? end + 1 : end;
        }
        if (!found)
            return fail(Failure::unsupported, "an address without a socket to connect to");
    }

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return fail(Failure::unreachable, "no socket: %s", std::strerror(errno));
    // A path counts its terminating zero; an abstract name must not, because each counted byte is
    // part of the name. For /run/user/1000/bus that is the offset of sun_path plus 18 plus 1.
    const socklen_t size = socklen_t(offsetof(sockaddr_un, sun_path) + nameLength + (abstract ? 0 : 1));
    const char* shown = abstract ? "an abstract socket" : address.sun_path;
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0)
            break;
        if (errno == EINTR)
            continue;
        // A listener whose queue is full: it may yet accept.
        if (errno == EAGAIN) {
            const long long left = deadline - nowMs();
            pollfd cancel{cancel_, POLLIN, 0};
            // Sleeps at most 10 ms before the next try, while listening for a cancel. With 500 ms
            // left it waits 10, with 4 left it waits 4, and past the deadline 0. Without a cancel
            // descriptor the count is 0 and poll only sleeps.
            const int ready = ::poll(&cancel, cancel_ >= 0 ? 1 : 0, int(left < 10 ? (left > 0 ? left : 0) : 10));
            if (ready > 0) {
                ::close(fd);
                return fail(Failure::cancelled, "given up");
            }
            if (left <= 0) {
                ::close(fd);
                return fail(Failure::silent, "%s accepts no connection", shown);
            }
            continue;
        }
        // Kept before close, which may change errno.
        const int error = errno;
        ::close(fd);
        // When the bus's address lists others after the first, a failed connection says nothing
        // about those, so it counts as unsupported instead of unreachable.
        return fail(moreFollow ? Failure::unsupported : Failure::unreachable, "cannot connect to %s: %s", shown,
                    std::strerror(error));
    }
    fd_ = fd;
    const long long left = deadline - nowMs();
    return begin(int(left > 0 ? left : 0), fileDescriptors);
}

// Takes over the descriptor at once: even when this fails, the destructor closes it, so the caller
// must not.
bool BusWire::connectOverSocket(int fd, int timeoutMs, bool fileDescriptors) {
    fd_ = fd;
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) != 0)
        return fail(Failure::broken, "not a socket: %s", std::strerror(errno));
    return begin(timeoutMs, fileDescriptors);
}

bool BusWire::begin(int timeoutMs, bool fileDescriptors) {
    const long long deadline = nowMs() + timeoutMs;
    // Authentication, its end and the hello go out together; the answers come with the
    // first call's reply.
    char uid[16];
    // EXTERNAL wants the user id as hex of its decimal digits, so uid 1000 is sent as 31303030.
    // With a ten-digit id and the descriptor request the whole text is 63 bytes, well within the
    // buffer.
    std::snprintf(uid, sizeof uid, "%u", unsigned(::getuid()));
    char auth[96] = "";
    std::size_t authLength = 0;
    // The protocol opens with a single zero byte ahead of the first command.
    auth[authLength++] = '\0';
    authLength += std::size_t(std::snprintf(auth + authLength, sizeof auth - authLength, "AUTH EXTERNAL "));
    for (const char* c = uid; *c; ++c)
        authLength += std::size_t(std::snprintf(auth + authLength, sizeof auth - authLength, "%02x", unsigned(*c)));
    authLength += std::size_t(std::snprintf(auth + authLength, sizeof auth - authLength, "\r\n%sBEGIN\r\n",
                                            fileDescriptors ? "NEGOTIATE_UNIX_FD\r\n" : ""));
    fdsAsked_ = fileDescriptors;
    // One answer for AUTH and one for the descriptor request; BEGIN gets none. readAuthAnswers
    // counts these down before any message is read.
    authLinesLeft_ = fileDescriptors ? 2 : 1;
    if (!sendAll(auth, authLength, deadline))
        return false;
    const Call hello("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                     "Hello", "");
    // The bus expects Hello before any other call. Its serial is kept so that readReply can
    // recognise the answer even while it looks for another one.
    helloSerial_ = write(hello, deadline);
    return helloSerial_ != 0;
}

// True means a read or write is worth trying, not that it will succeed. The remaining time is
// worked out again after an interruption, so signals cannot stretch the wait, and a cancel wins
// over data that is ready at the same moment.
bool BusWire::waitFor(short events, long long deadline) {
    for (;;) {
        const long long left = deadline - nowMs();
        if (left <= 0)
            return fail(Failure::silent, "no answer in time");
        pollfd requests[2] = {{fd_, events, 0}, {cancel_, POLLIN, 0}};
        const int ready = ::poll(requests, cancel_ >= 0 ? 2 : 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return fail(Failure::broken, "cannot wait for the bus: %s", std::strerror(errno));
        if (ready == 0)
            return fail(Failure::silent, "no answer in time");
        if (cancel_ >= 0 && requests[1].revents != 0)
            return fail(Failure::cancelled, "given up");
        // Closed or failed: the read or write that follows says which.
        if (requests[0].revents != 0)
            return true;
    }
}

// Keeps sending until every byte is out, waiting whenever the socket is full. MSG_NOSIGNAL turns a
// closed connection into an error here instead of a SIGPIPE that would end the process.
bool BusWire::sendAll(const void* bytes, std::size_t length, long long deadline) {
    const auto* at = static_cast<const char*>(bytes);
    while (length > 0) {
        const ssize_t sent = ::send(fd_, at, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && errno == EAGAIN) {
            if (!waitFor(POLLOUT, deadline))
                return false;
            continue;
        }
        if (sent <= 0)
            return fail(Failure::broken, "the connection closed: %s", std::strerror(errno));
        at += sent;
        length -= std::size_t(sent);
    }
    return true;
}

// Returns the call's serial, or 0 on failure; D-Bus does not allow 0 as a serial, so the two
// cannot be confused.
std::uint32_t BusWire::write(const Call& call, long long deadline) {
    if (fd_ < 0 || call.overflow_) {
        fail(Failure::broken, fd_ < 0 ? "not connected" : "a call too long to send");
        return 0;
    }
    const std::uint32_t serial = ++serial_;
    HeaderWriter header;
    // Byte order, message type, no flags, protocol version 1. Without flags the other side is
    // expected to reply, which is what call waits for.
    const unsigned char fixed[4] = {ownByteOrder, methodCall, 0, 1};
    header.put(fixed, sizeof fixed);
    header.putUint32(std::uint32_t(call.length_));
    header.putUint32(serial);
    header.putUint32(0); // the fields' length, filled in below
    header.field(fieldPath, 'o', call.path_);
    header.field(fieldInterface, 's', call.interface_);
    header.field(fieldMember, 's', call.member_);
    header.field(fieldDestination, 's', call.destination_);
    if (call.length_ > 0)
        header.signatureField(call.signature_);
    // The first 16 bytes are fixed, and the fields' length, at offset 12, counts only what follows
    // them. It must be taken before the last align, because the padding in front of the body is
    // not part of it.
    const std::uint32_t fieldsLength = std::uint32_t(header.length - 16);
    std::memcpy(header.bytes + 12, &fieldsLength, sizeof fieldsLength);
    header.align(8);
    if (header.overflow) {
        fail(Failure::broken, "a call too long to send");
        return 0;
    }
    // Header and body go out in one sendmsg without being joined first. The const_cast is only for
    // iovec's type; sending does not change the bytes.
    iovec parts[2] = {{header.bytes, header.length},
                      {const_cast<unsigned char*>(call.body_), call.length_}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = 2;
    std::size_t left = header.length + call.length_;
    while (left > 0) {
        const ssize_t sent = ::sendmsg(fd_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && errno == EAGAIN) {
            if (!waitFor(POLLOUT, deadline))
                return 0;
            continue;
        }
        if (sent <= 0) {
            fail(Failure::broken, "the connection closed: %s", std::strerror(errno));
            return 0;
        }
        left -= std::size_t(sent);
        // What a short write left, part by part.
        std::size_t done = std::size_t(sent);
        // Drops the parts that went out whole, then moves the start of the one cut short. With a
        // 128-byte header and a 40-byte body, 130 bytes sent drop the header and leave the body
        // from byte 2, 38 bytes long. An empty body is dropped together with the header.
        while (message.msg_iovlen > 0 && done >= message.msg_iov[0].iov_len) {
            done -= message.msg_iov[0].iov_len;
            ++message.msg_iov;
            --message.msg_iovlen;
        }
        if (message.msg_iovlen > 0) {
            message.msg_iov[0].iov_base = static_cast<char*>(message.msg_iov[0].iov_base) + done;
            message.msg_iov[0].iov_len -= done;
        }
    }
    return serial;
}

// Adds whatever one read brings to the end of in_, with any descriptors that came along. There
// must be free space in in_, which fill sees to; otherwise a read of 0 bytes could not be told
// from a closed connection.
bool BusWire::receive(long long deadline) {
    for (;;) {
        if (!waitFor(POLLIN, deadline))
            return false;
        iovec space{in_ + inLength_, sizeof in_ - inLength_};
        alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(int) * maximumPendingFds)];
        msghdr message{};
        message.msg_iov = &space;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t got = ::recvmsg(fd_, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got < 0)
            return fail(Failure::broken, "the connection failed: %s", std::strerror(errno));
        // The kernel sets this flag when the control data did not fit. Descriptors would then be
        // missing, and the queue would no longer match the messages that name them.
        bool tooMany = (message.msg_flags & MSG_CTRUNC) != 0;
        for (cmsghdr* part = CMSG_FIRSTHDR(&message); part; part = CMSG_NXTHDR(&message, part)) {
            if (part->cmsg_level != SOL_SOCKET || part->cmsg_type != SCM_RIGHTS)
                continue;
            // The length includes the control header, so that is taken off first: 8 bytes of data
            // make two descriptors.
            const std::size_t count = (part->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < count; ++i) {
                int fd;
                std::memcpy(&fd, CMSG_DATA(part) + i * sizeof(int), sizeof fd);
                // The descriptors are open in this process as soon as recvmsg returns, so each is
                // either queued for a message or closed, even when the read is about to be
                // reported as failed.
                if (pendingFdCount_ < maximumPendingFds) {
                    pendingFds_[pendingFdCount_++] = fd;
                } else {
                    ::close(fd);
                    tooMany = true;
                }
            }
        }
        if (tooMany)
            return fail(Failure::broken, "more descriptors than any answer holds");
        if (got == 0)
            return fail(Failure::broken, "the connection closed");
        inLength_ += std::size_t(got);
        return true;
    }
}

// wanted is the total counted from the front of in_, not a number of further bytes. More than that
// may arrive, and stays there for the next line or message.
bool BusWire::fill(std::size_t wanted, long long deadline) {
    if (wanted > sizeof in_)
        return fail(Failure::unsupported, "a message too long for it");
    while (inLength_ < wanted) {
        if (!receive(deadline))
            return false;
    }
    return true;
}

// Takes one line off the front of in_ without its ending. For "OK 1234\r\n" it removes 9 bytes and
// returns 7 characters. What follows moves to the front, since the bus's first message may have
// come in the same read. The newline must be among the first 127 bytes, so the text and its zero
// fit in line.
bool BusWire::readLine(long long deadline, char (&line)[128]) {
    for (;;) {
        const void* end = std::memchr(in_, '\n', inLength_ < longestAuthLine ? inLength_ : longestAuthLine);
        if (end) {
            const std::size_t lineLength = std::size_t(static_cast<const unsigned char*>(end) - in_) + 1;
            std::size_t textLength = lineLength - 1;
            if (textLength > 0 && in_[textLength - 1] == '\r')
                --textLength;
            std::memcpy(line, in_, textLength);
            line[textLength] = '\0';
            std::memmove(in_, in_ + lineLength, inLength_ - lineLength);
            inLength_ -= lineLength;
            return true;
        }
        if (inLength_ >= longestAuthLine)
            return fail(Failure::broken, "an answer to the authentication that is not D-Bus");
        if (!fill(inLength_ + 1, deadline))
            return false;
    }
}

// Does nothing once the answers are in, so readReply can call it each time. A line is counted only
// when it is complete, so after a timeout the next call goes on where this one stopped.
bool BusWire::readAuthAnswers(long long deadline) {
    while (authLinesLeft_ > 0) {
        char line[128];
        if (!readLine(deadline, line))
            return false;
        const bool first = authLinesLeft_ == (fdsAsked_ ? 2 : 1);
        --authLinesLeft_;
        if (first) {
            if (std::strncmp(line, "OK ", 3) == 0)
                continue;
            // Below zero marks the connection as failed for good: later calls skip the loop and
            // fail at once instead of waiting for answers.
            authLinesLeft_ = -1;
            if (std::strncmp(line, "REJECTED", 8) == 0 || std::strncmp(line, "ERROR", 5) == 0)
                return fail(Failure::refused, "the bus refused the authentication");
            return fail(Failure::broken, "an answer to the authentication that is not D-Bus");
        }
        if (std::strcmp(line, "AGREE_UNIX_FD") == 0) {
            fdsAgreed_ = true;
        } else if (std::strncmp(line, "ERROR", 5) != 0) {
            // An ERROR to the descriptor request is no failure. The connection goes on with
            // fdsAgreed_ false, and only a message that names descriptors is then refused.
            authLinesLeft_ = -1;
            return fail(Failure::broken, "an answer to the authentication that is not D-Bus");
        }
    }
    if (authLinesLeft_ < 0)
        return fail(Failure::refused, "the bus refused the authentication");
    return true;
}

// Closes the oldest descriptors, which belong to the message being consumed, and moves the later
// ones up. The count is capped at what is queued.
void BusWire::closePendingFds(int count) {
    if (count > pendingFdCount_)
        count = pendingFdCount_;
    for (int i = 0; i < count; ++i)
        ::close(pendingFds_[i]);
    std::memmove(pendingFds_, pendingFds_ + count, sizeof(int) * std::size_t(pendingFdCount_ - count));
    pendingFdCount_ -= count;
}

// Sends nothing, as begin already sent the hello; this waits for its answer. If an earlier call
// read past that answer, it returns at once.
bool BusWire::hello(int timeoutMs) {
    if (helloAnswered_)
        return true;
    Reply reply;
    if (!readReply(helloSerial_, nowMs() + timeoutMs, reply))
        return false;
    if (!reply.ok)
        return fail(Failure::refused, "the bus refused the hello (%s)", reply.errorName);
    return true;
}

// One deadline covers both sending and waiting. An answer that comes after its call has timed out
// is dropped by the next call, because its serial does not match.
bool BusWire::call(const Call& call, int timeoutMs, Reply& reply) {
    reply.clear();
    const long long deadline = nowMs() + timeoutMs;
    const std::uint32_t serial = write(call, deadline);
    return serial != 0 && readReply(serial, deadline, reply);
}

// Reads messages from the front of in_ until the one answering serial. A message leaves the buffer
// only after it has been handled, so a wait that times out halfway leaves its bytes for the next
// call to complete.
bool BusWire::readReply(std::uint32_t serial, long long deadline, Reply& reply) {
    if (fd_ < 0)
        return fail(Failure::broken, "not connected");
    if (!readAuthAnswers(deadline))
        return false;
    // Other messages come in between (the hello's reply, the bus's signals): skip them.
    for (;;) {
        // The fixed part of a header: byte order, type, flags and version, then the body's length
        // at 4, the serial at 8 and the fields' length at 12.
        if (!fill(16, deadline))
            return false;
        if (in_[0] != ownByteOrder)
            return fail(Failure::unsupported, "a message in the other byte order");
        if (in_[3] != 1)
            return fail(Failure::broken, "a message of another protocol version");
        const std::uint32_t bodyLength = readUint32At(in_ + 4);
        const std::uint32_t fieldsLength = readUint32At(in_ + 12);
        // Each length is checked before the two are added, so the sum cannot wrap around; fill
        // then checks the whole message against the buffer.
        if (fieldsLength > sizeof in_ || bodyLength > sizeof in_)
            return fail(Failure::unsupported, "a message too long for it");
        // The body starts at the next multiple of 8 after the fields. Fields of 61 bytes end at
        // 77, so the body is at 80.
        const std::size_t bodyAt = (16 + std::size_t(fieldsLength) + 7) / 8 * 8;
        const std::size_t total = bodyAt + bodyLength;
        if (!fill(total, deadline))
            return false;

        const unsigned char type = in_[1];
        std::uint32_t replySerial = 0;
        std::uint32_t fdCount = 0;
        char errorName[sizeof reply.errorName] = "";
        char signature[sizeof reply.signature] = "";
        // The header fields: (code, signature of one type, value), each aligned to 8.
        std::size_t at = 16;
        const std::size_t fieldsEnd = 16 + fieldsLength;
        while (at < fieldsEnd) {
            // The offset counts from the start of in_, which is also the start of the message,
            // because consumed messages are moved out below.
            at = (at + 7) / 8 * 8;
            if (at + 4 > fieldsEnd || in_[at + 1] != 1 || in_[at + 3] != 0)
                return fail(Failure::broken, "a message header that is not D-Bus");
            const unsigned char code = in_[at];
            const unsigned char valueType = in_[at + 2];
            at += 4;
            if (valueType == 'u') {
                at = (at + 3) / 4 * 4;
                if (at + 4 > fieldsEnd)
                    return fail(Failure::broken, "a message header that is not D-Bus");
                if (code == fieldReplySerial)
                    replySerial = readUint32At(in_ + at);
                else if (code == fieldUnixFds)
                    fdCount = readUint32At(in_ + at);
                at += 4;
            } else if (valueType == 's' || valueType == 'o') {
                at = (at + 3) / 4 * 4;
                if (at + 4 > fieldsEnd)
                    return fail(Failure::broken, "a message header that is not D-Bus");
                const std::uint32_t size = readUint32At(in_ + at);
                // The size is compared alone first, so that a huge one cannot wrap the sum and
                // pass the second test.
                if (size > fieldsEnd || at + 4 + size + 1 > fieldsEnd)
                    return fail(Failure::broken, "a message header that is not D-Bus");
                // An error name too long for the buffer is left empty; the field is still stepped
                // over and the reply still counts.
                if (code == fieldErrorName && size < sizeof errorName) {
                    std::memcpy(errorName, in_ + at + 4, size);
                    errorName[size] = '\0';
                }
                at += 4 + size + 1;
            } else if (valueType == 'g') {
                if (at + 1 > fieldsEnd)
                    return fail(Failure::broken, "a message header that is not D-Bus");
                const std::size_t size = in_[at];
                if (at + 1 + size + 1 > fieldsEnd)
                    return fail(Failure::broken, "a message header that is not D-Bus");
                if (code == fieldSignature) {
                    std::memcpy(signature, in_ + at + 1, size);
                    signature[size] = '\0';
                }
                at += 1 + size + 1;
            } else {
                return fail(Failure::broken, "a message header that is not D-Bus");
            }
        }
        // Descriptors come with the bytes of their message, which are all in by now.
        if (fdCount > std::uint32_t(pendingFdCount_) || (fdCount > 0 && !fdsAgreed_))
            return fail(Failure::broken, "a message without the descriptors it names");

        const bool ours = (type == methodReturn || type == error) && replySerial == serial;
        if (ours) {
            reply.ok = type == methodReturn;
            std::memcpy(reply.errorName, errorName, sizeof errorName);
            std::memcpy(reply.signature, signature, sizeof signature);
            // A longer body is cut to what the reply holds, and length says how many bytes were
            // kept. The read methods check against it.
            reply.length = bodyLength < sizeof reply.body ? bodyLength : sizeof reply.body;
            std::memcpy(reply.body, in_ + bodyAt, reply.length);
            // The first descriptors pass to the reply and leave the queue without being closed;
            // those it has no room for are closed. With 3 named and 1 kept, the queue moves up by
            // one and the next two are closed, so what remains belongs to later messages.
            const int kept = int(fdCount) < Reply::maximumFds ? int(fdCount) : Reply::maximumFds;
            for (int i = 0; i < kept; ++i)
                reply.fds_[i] = pendingFds_[i];
            reply.fdCount_ = kept;
            std::memmove(pendingFds_, pendingFds_ + kept, sizeof(int) * std::size_t(pendingFdCount_ - kept));
            pendingFdCount_ -= kept;
            closePendingFds(int(fdCount) - kept);
        } else {
            closePendingFds(int(fdCount));
        }
        // Noted whichever serial is being waited for, since the message is about to be dropped and
        // hello would otherwise wait for an answer that has already gone by.
        if ((type == methodReturn || type == error) && replySerial == helloSerial_)
            helloAnswered_ = true;
        std::memmove(in_, in_ + total, inLength_ - total);
        inLength_ -= total;
        if (ours)
            return true;
    }
}
