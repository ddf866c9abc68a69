/*
 * Builds a method call in a fixed buffer, sends it over a Unix socket and picks its reply out of
 * the incoming byte stream. Connecting writes the authentication and the hello without waiting, so
 * the first call() has to consume the authentication answer before it can read messages. Each
 * message sent takes a new serial, and call() discards messages until one carries that serial
 * back. Bytes read beyond the current message stay in in_ for the next turn, and so every message
 * must be removed whole.
 */
#include "BusWire.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// This marker goes into each header sent and is required of each header received. Numbers can
// therefore be copied in and out with memcpy, with no swapping anywhere.
constexpr unsigned char ownByteOrder = 'l';
#else
constexpr unsigned char ownByteOrder = 'B';
#endif

enum : unsigned char { methodCall = 1, methodReturn = 2, error = 3 };
enum : unsigned char {
    fieldPath = 1,
    fieldInterface = 2,
    fieldMember = 3,
    fieldErrorName = 4,
    fieldReplySerial = 5,
    fieldDestination = 6,
    fieldSignature = 8,
};

// The monotonic clock keeps deadlines right when the wall clock is set while a call is waiting.
long long nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1'000'000;
}

// Copying rather than casting the pointer makes this valid at any alignment. The caller must have
// checked that four bytes are there.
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
        int more;
        std::uint32_t point;
        // Leads 0xc0 and 0xc1 could only start overlong two-byte forms, so the range begins at
        // 0xc2 and the check after the loop needs no two-byte case.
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
        for (int i = 0; i < more; ++i, ++text) {
            // A string that ends inside a sequence fails here too: its terminating zero is not a
            // continuation byte, so the loop never reads past it.
            if ((*text & 0xc0) != 0x80)
                return false;
            point = (point << 6) | (*text & 0x3f);
        }
        // Example: e0 80 af passes the lead and continuation tests but gives point 0x2f, which is
        // below 0x800 and so an overlong form. ed a0 80 gives 0xd800, a surrogate.
        if ((more == 2 && point < 0x800) || (more == 3 && (point < 0x10000 || point > 0x10ffff))
            || (point >= 0xd800 && point <= 0xdfff))
            return false;
    }
    return true;
}

// Writes a message's header fields, aligned as the protocol wants, into a fixed buffer.
struct HeaderWriter {
    unsigned char bytes[2048];
    std::size_t length = 0;
    bool overflow = false;

    // Offsets count from the start of bytes, which is the start of the message, so aligning length
    // aligns the field on the wire. The overflow test ends the loop once put() can no longer
    // advance.
    void align(std::size_t to) {
        while (length % to != 0 && !overflow)
            put("\0", 1);
    }
    void put(const void* data, std::size_t size) {
        // Data that does not fit is left out whole. The flag is never cleared, so a later, smaller
        // put() may still succeed but write() refuses the message anyway.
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
        align(8);
        // A field starts with its code and then the signature of its value: length 1, the type
        // character and a terminating zero.
        const unsigned char head[4] = {code, 1, static_cast<unsigned char>(type), 0};
        put(head, sizeof head);
        const std::size_t size = std::strlen(text);
        putUint32(std::uint32_t(size));
        put(text, size + 1);
    }
    void signatureField(const char* signature) {
        align(8);
        const std::size_t size = std::strlen(signature);
        // A signature's length is a single byte, unlike a string's four, so no alignment is needed
        // between the type and the value.
        const unsigned char head[5] = {fieldSignature, 1, 'g', 0, static_cast<unsigned char>(size)};
        put(head, sizeof head);
        put(signature, size + 1);
    }
};

} // namespace

// Only the pointers are kept, so the strings must outlive the Call; write() reads them when the
// message is sent.
BusWire::Call::Call(const char* destination, const char* path, const char* interface,
                    const char* member, const char* signature)
    : destination_(destination), path_(path), interface_(interface), member_(member),
      signature_(signature) {}

// Alignment is counted from the start of the body. That matches the message as a whole because
// write() pads the header to a multiple of 8 before the body follows.
void BusWire::Call::align(std::size_t to) {
    while (length_ % to != 0 && !overflow_)
        put("\0", 1);
}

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

void BusWire::Call::appendString(const char* text) {
    const std::size_t size = std::strlen(text);
    putUint32(std::uint32_t(size));
    // The terminating zero is sent but not counted in the length written before it.
    put(text, size + 1);
}

bool BusWire::Call::appendStringArray(int count, char* const* texts) {
    // The array's size in bytes is unknown until its strings are written, so a zero holds the
    // place and is overwritten at the end.
    putUint32(0);
    const std::size_t lengthAt = length_ - 4;
    const std::size_t start = length_;
    for (int i = 0; i < count; ++i) {
        if (!isUtf8(reinterpret_cast<const unsigned char*>(texts[i])))
            return false;
        appendString(texts[i]);
    }
    // The size leaves out the length field itself but includes padding between strings. For "ab"
    // and "c" in an empty body, the strings start at 4, the first ends at 11, the second is
    // aligned to 12 and ends at 18, so the size is 14.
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

bool BusWire::Reply::readString(char (&out)[256]) const {
    // Even an empty string takes five bytes: four of length and the terminating zero.
    if (length < 5)
        return false;
    const std::uint32_t size = readUint32At(body);
    // Both limits matter: the text and its zero must fit in out, and they must lie within the
    // bytes received. On failure out is left untouched.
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

BusWire::~BusWire() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool BusWire::connectToSessionBus() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::size_t nameLength = 0;
    bool abstract = false;
    const char* given = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (given == nullptr || *given == '\0') {
        // Where the bus of a systemd user session listens when nobody says.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr)
            return false;
        const int written = std::snprintf(address.sun_path, sizeof address.sun_path, "%s/bus", runtime);
        if (written <= 0 || std::size_t(written) >= sizeof address.sun_path)
            return false;
        nameLength = std::size_t(written);
    } else {
        // The first address only, and only a Unix socket named by a path or an abstract
        // name: "unix:path=/run/user/1000/bus,guid=...", with %-escaped bytes.
        if (std::strncmp(given, "unix:", 5) != 0)
            return false;
        const char* key = given + 5;
        bool found = false;
        // Keys other than path and abstract are stepped over, so "unix:guid=ab,path=/tmp/b" still
        // finds the path. A semicolon ends the first address and with it the search.
        while (*key && *key != ';' && !found) {
            const char* equals = std::strchr(key, '=');
            if (!equals)
                return false;
            const bool isPath = std::strncmp(key, "path=", 5) == 0;
            const bool isAbstract = std::strncmp(key, "abstract=", 9) == 0;
            const char* value = equals + 1;
            const char* end = value + std::strcspn(value, ",;");
            if (isPath || isAbstract) {
                abstract = isAbstract;
                // An abstract name is marked by a zero first byte, which the zeroed address
                // already holds, so its text starts at index 1.
                std::size_t at = abstract ? 1 : 0;
                for (const char* c = value; c < end; ++c) {
                    unsigned char byte = static_cast<unsigned char>(*c);
                    if (byte == '%') {
                        // An escape needs the percent sign and two digits before the value ends;
                        // "%2d" becomes a hyphen.
                        if (end - c < 3)
                            return false;
                        char hex[3] = {c[1], c[2], 0};
                        char* parsed = nullptr;
                        byte = static_cast<unsigned char>(std::strtoul(hex, &parsed, 16));
                        if (parsed != hex + 2)
                            return false;
                        c += 2;
                    }
                    // The last byte stays free so that a path keeps its terminating zero.
                    if (at >= sizeof address.sun_path - 1)
                        return false;
                    address.sun_path[at++] = char(byte);
                }
                nameLength = at;
                found = true;
            }
            key = *end == ',' ? end + 1 : end;
        }
        if (!found)
            return false;
    }

    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return false;
    // The length has to be exact, since every byte of an abstract name counts, zeros included. A
    // path adds one for its terminating zero, while an abstract name's leading zero is already in
    // nameLength.
    const socklen_t size = socklen_t(offsetof(sockaddr_un, sun_path) + nameLength + (abstract ? 0 : 1));
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), size) != 0)
        return false;

    // Authentication, its end and the hello go out together; the answers come with the
    // first call's reply.
    char uid[16];
    std::snprintf(uid, sizeof uid, "%u", unsigned(::getuid()));
    char auth[64] = "";
    std::size_t authLength = 0;
    // The protocol wants a single zero byte before the first authentication line.
    auth[authLength++] = '\0';
    authLength += std::size_t(std::snprintf(auth + authLength, sizeof auth - authLength, "AUTH EXTERNAL "));
    // The user id is sent as the hex of its decimal digits: 1000 becomes 31303030. Ten digits, the
    // longest 32-bit id, bring the whole text to 44 bytes, within the buffer.
    for (const char* c = uid; *c; ++c)
        authLength += std::size_t(std::snprintf(auth + authLength, sizeof auth - authLength, "%02x", unsigned(*c)));
    authLength += std::size_t(std::snprintf(auth + authLength, sizeof auth - authLength, "\r\nBEGIN\r\n"));
    if (!sendAll(auth, authLength))
        return false;
    const Call hello("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                     "Hello", "");
    // Success means only that the bytes were sent. A refused authentication shows up in the first
    // call().
    return write(hello) != 0;
}

bool BusWire::sendAll(const void* bytes, std::size_t length) {
    const auto* at = static_cast<const char*>(bytes);
    while (length > 0) {
        // Without MSG_NOSIGNAL, a bus that has closed the connection would end this process with
        // SIGPIPE instead of returning an error.
        const ssize_t sent = ::send(fd_, at, length, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        at += sent;
        length -= std::size_t(sent);
    }
    return true;
}

std::uint32_t BusWire::write(const Call& call) {
    if (fd_ < 0 || call.overflow_)
        return 0;
    // Counting up before use makes the first serial 1. Zero is not a valid serial, which leaves it
    // free to mean failure here.
    const std::uint32_t serial = ++serial_;
    HeaderWriter header;
    // Byte order, message type, no flags, and protocol version 1.
    const unsigned char fixed[4] = {ownByteOrder, methodCall, 0, 1};
    header.put(fixed, sizeof fixed);
    header.putUint32(std::uint32_t(call.length_));
    header.putUint32(serial);
    header.putUint32(0); // the fields' length, filled in below
    header.field(fieldPath, 'o', call.path_);
    header.field(fieldInterface, 's', call.interface_);
    header.field(fieldMember, 's', call.member_);
    header.field(fieldDestination, 's', call.destination_);
    // A message without a body, such as the hello, carries no signature field.
    if (call.length_ > 0)
        header.signatureField(call.signature_);
    // Taken before the final padding, because the fields' length does not count it. The 16 bytes
    // subtracted are the fixed part, this length included.
    const std::uint32_t fieldsLength = std::uint32_t(header.length - 16);
    std::memcpy(header.bytes + 12, &fieldsLength, sizeof fieldsLength);
    header.align(8);
    if (header.overflow)
        return 0;
    iovec parts[2] = {{header.bytes, header.length},
                      {const_cast<unsigned char*>(call.body_), call.length_}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = 2;
    std::size_t left = header.length + call.length_;
    while (left > 0) {
        const ssize_t sent = ::sendmsg(fd_, &message, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return 0;
        left -= std::size_t(sent);
        // What a short write left, part by part.
        std::size_t done = std::size_t(sent);
        // With a header of 200 bytes, a body of 8 and 204 sent, the header is dropped and done
        // falls to 4, so the body resumes at its fifth byte. An empty body is dropped as soon as
        // the header is out, hence the check that a part remains.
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

bool BusWire::fill(std::size_t wanted, long long deadline) {
    // This limit also guarantees that recv() below is offered at least one free byte.
    if (wanted > sizeof in_)
        return false;
    while (inLength_ < wanted) {
        const long long left = deadline - nowMs();
        if (left <= 0)
            return false;
        pollfd request{fd_, POLLIN, 0};
        const int ready = ::poll(&request, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        // Takes whatever has arrived, possibly more than wanted; the surplus is the start of later
        // messages.
        const ssize_t got = ::recv(fd_, in_ + inLength_, sizeof in_ - inLength_, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        inLength_ += std::size_t(got);
    }
    return true;
}

bool BusWire::readAuthAnswer(long long deadline) {
    for (;;) {
        const void* end = std::memchr(in_, '\n', inLength_);
        if (end) {
            const std::size_t lineLength = std::size_t(static_cast<const unsigned char*>(end) - in_) + 1;
            const bool ok = lineLength >= 4 && std::memcmp(in_, "OK ", 3) == 0;
            // Only the line is removed, since the hello's reply may have arrived right behind it.
            std::memmove(in_, in_ + lineLength, inLength_ - lineLength);
            inLength_ -= lineLength;
            authAnswered_ = true;
            return ok;
        }
        if (!fill(inLength_ + 1, deadline))
            return false;
    }
}

bool BusWire::call(const Call& call, int timeoutMs, Reply& reply) {
    // Clearing first means that a caller who gets false sees ok unset and an empty error name, not
    // the remains of an earlier reply.
    reply = Reply{};
    const std::uint32_t serial = write(call);
    if (serial == 0)
        return false;
    const long long deadline = nowMs() + timeoutMs;
    if (!authAnswered_ && !readAuthAnswer(deadline))
        return false;
    // Other messages come in between (the hello's reply, the bus's signals): skip them.
    for (;;) {
        // Sixteen bytes hold the fixed part, including both lengths needed to work out the
        // message's full size.
        if (!fill(16, deadline))
            return false;
        if (in_[0] != ownByteOrder)
            return false;
        const std::uint32_t bodyLength = readUint32At(in_ + 4);
        const std::uint32_t fieldsLength = readUint32At(in_ + 12);
        // The body starts at the next multiple of 8 after the fields: with 61 bytes of fields, 77
        // rounds up to 80.
        const std::size_t bodyAt = (16 + std::size_t(fieldsLength) + 7) / 8 * 8;
        const std::size_t total = bodyAt + bodyLength;
        if (fieldsLength > sizeof in_ || bodyLength > sizeof in_ || !fill(total, deadline))
            return false;

        const unsigned char type = in_[1];
        std::uint32_t replySerial = 0;
        char errorName[sizeof reply.errorName] = "";
        // The header fields: (code, signature of one type, value), each aligned to 8.
        std::size_t at = 16;
        const std::size_t fieldsEnd = 16 + fieldsLength;
        while (at < fieldsEnd) {
            at = (at + 7) / 8 * 8;
            // Only values of one single type are understood: signature length 1, the type, then
            // zero.
            if (at + 4 > fieldsEnd || in_[at + 1] != 1 || in_[at + 3] != 0)
                return false;
            const unsigned char code = in_[at];
            const unsigned char valueType = in_[at + 2];
            at += 4;
            if (valueType == 'u') {
                at = (at + 3) / 4 * 4;
                if (at + 4 > fieldsEnd)
                    return false;
                if (code == fieldReplySerial)
                    replySerial = readUint32At(in_ + at);
                at += 4;
            } else if (valueType == 's' || valueType == 'o') {
                at = (at + 3) / 4 * 4;
                if (at + 4 > fieldsEnd)
                    return false;
                const std::uint32_t size = readUint32At(in_ + at);
                // Testing size alone first keeps the sum after it from wrapping.
                if (size > fieldsEnd || at + 4 + size + 1 > fieldsEnd)
                    return false;
                // A name too long for the buffer is skipped and errorName stays empty.
                if (code == fieldErrorName && size < sizeof errorName) {
                    std::memcpy(errorName, in_ + at + 4, size);
                    errorName[size] = '\0';
                }
                at += 4 + size + 1;
            } else if (valueType == 'g') {
                if (at + 1 > fieldsEnd)
                    return false;
                // Skips the length byte, the signature and its terminating zero.
                at += 1 + in_[at] + 1;
            } else {
                // The size of an unknown type's value is unknown, so the next field could not be
                // found.
                return false;
            }
        }

        // A late answer to an earlier call that timed out carries an older serial and is passed
        // over. A message without a reply serial leaves zero, which no call uses.
        const bool ours = (type == methodReturn || type == error) && replySerial == serial;
        if (ours) {
            reply.ok = type == methodReturn;
            std::memcpy(reply.errorName, errorName, sizeof errorName);
            // A longer body is cut to the buffer; the read methods check against this length.
            reply.length = bodyLength < sizeof reply.body ? bodyLength : sizeof reply.body;
            std::memcpy(reply.body, in_ + bodyAt, reply.length);
        }
        // Done for our own reply as well, so that the next call finds a message's first byte at
        // in_[0].
        std::memmove(in_, in_ + total, inLength_ - total);
        inLength_ -= total;
        if (ours)
            return true;
    }
}
