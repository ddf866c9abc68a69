/*
 * Sends pointer input as zwlr_virtual_pointer_v1 requests on the session's connection and leaves
 * keys to a wtype child process. The virtual pointer is created by the first call that needs it
 * and lives as long as the injector. Pointer calls end with a roundtrip, and key calls make one
 * before wtype starts and then wait for it to exit, which keeps the two kinds of input in call
 * order.
 */
#include "Injector.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <vector>

extern char** environ;

namespace {

// wlroots: zwlr_virtual_pointer_v1, and wtype for keys.
class WlrootsInjector final : public Injector {
public:
    explicit WlrootsInjector(Session& s) : s_(s) {}
    ~WlrootsInjector() override {
        // The destroy request is only queued, and the roundtrip delivers it. The display must
        // therefore still be connected, which is why main resets the injector before it
        // disconnects.
        if (pointer_) {
            zwlr_virtual_pointer_v1_destroy(pointer_);
            wl_display_roundtrip(s_.display);
        }
    }

    // Builds one command line, so that a single wtype run holds the modifiers around the key:
    // ctrl+w becomes wtype -M ctrl -k w -m ctrl. The key goes by its keysym name; the stroke's
    // code and shift flag are not used here.
    bool chord(const Chord& chord) override {
        std::vector<std::string> arguments{"wtype"};
        for (const Modifier* m : chord.modifiers)
            arguments.insert(arguments.end(), {"-M", m->wtypeName});
        arguments.insert(arguments.end(), {"-k", chord.key.keysym});
        for (auto m = chord.modifiers.rbegin(); m != chord.modifiers.rend(); ++m)
            arguments.insert(arguments.end(), {"-m", (*m)->wtypeName});
        return wtype(arguments);
    }

    bool type(const std::u32string& text, const UsKeyboard&) override {
        std::string utf8;
        for (const char32_t c : text)
            appendUtf8(utf8, c);
        // wtype takes no delay of 0; without one it types back to back.
        if (pauseMs == 0)
            return wtype({"wtype", "--", utf8});
        // The "--" keeps a text that begins with a dash from being read as an option.
        return wtype({"wtype", "-d", std::to_string(pauseMs), "--", utf8});
    }

    bool move(int x, int y) override {
        const auto rects = s_.outputs.places();
        if (rects.empty() || !ensurePointer())
            return false;
        // Absolute positions are fractions of the whole layout's bounding box.
        int left = rects[0].x, top = rects[0].y, right = left, bottom = top;
        for (const OutputPlace& r : rects) {
            left = std::min(left, r.x);
            top = std::min(top, r.y);
            right = std::max(right, r.x + r.width);
            bottom = std::max(bottom, r.y + r.height);
        }
        // Besides refusing the point, this keeps the differences below from being negative when
        // they turn unsigned.
        if (x < left || y < top || x > right || y > bottom) {
            std::fprintf(stderr, "wlinject: %d,%d is outside the outputs\n", x, y);
            return false;
        }
        // Position and extent are both counted from the box's corner. With 1920x1080 outputs at
        // 0,0 and 1920,0, the point 2000,500 goes out as 2000 of 3840 and 500 of 1080; were the
        // left output at -1920,0 instead, x = -100 would go out as 1820.
        zwlr_virtual_pointer_v1_motion_absolute(pointer_, nowMs(), std::uint32_t(x - left),
                                                std::uint32_t(y - top),
                                                std::uint32_t(right - left),
                                                std::uint32_t(bottom - top));
        zwlr_virtual_pointer_v1_frame(pointer_);
        return sync();
    }

    bool button(std::uint32_t code, bool pressed) override {
        if (!ensurePointer())
            return false;
        zwlr_virtual_pointer_v1_button(pointer_, nowMs(), code,
                                       pressed ? WL_POINTER_BUTTON_STATE_PRESSED
                                               : WL_POINTER_BUTTON_STATE_RELEASED);
        zwlr_virtual_pointer_v1_frame(pointer_);
        return sync();
    }

    bool scrollStep(int direction) override {
        if (!ensurePointer())
            return false;
        // axis_discrete carries the distance too; sending axis as well would double it.
        zwlr_virtual_pointer_v1_axis_source(pointer_, WL_POINTER_AXIS_SOURCE_WHEEL);
        // One step down is 15 pixels and 1 notch, one step up -15 and -1, so distance and count
        // agree in sign.
        zwlr_virtual_pointer_v1_axis_discrete(pointer_, nowMs(), WL_POINTER_AXIS_VERTICAL_SCROLL,
                                              wl_fixed_from_int(direction * wheelStep),
                                              direction);
        zwlr_virtual_pointer_v1_frame(pointer_);
        return sync();
    }

    // Keeps a pointer only: keys come from a separate process, so there is no keyboard of its own
    // to hold.
    void keepDevice() override { ensurePointer(); }

private:
    // The reverse of decodeUtf8, with the length chosen by the size of the code point: E9 becomes
    // C3 A9.
    static void appendUtf8(std::string& out, char32_t c) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xc0 | (c >> 6));
            out += char(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += char(0xe0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        } else {
            out += char(0xf0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3f));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
    }

    // Needs the manager bound, and main picks this injector only when it and the seat are. The
    // roundtrip is made even when the pointer already exists, so a dead connection shows before
    // new events are queued.
    bool ensurePointer() {
        if (!pointer_)
            pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(s_.pointerManager,
                                                                              s_.seat);
        return sync();
    }

    // Runs wtype after what this process sent so far has been handled, so that keys and
    // pointer events arrive in the order given.
    bool wtype(const std::vector<std::string>& arguments) {
        if (!sync())
            return false;
        std::vector<char*> argv;
        // These pointers borrow the strings in arguments, which must stay unchanged until the
        // spawn returns.
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, "wtype", nullptr, nullptr, argv.data(), environ) != 0) {
            std::fprintf(stderr, "wlinject: cannot run wtype\n");
            return false;
        }
        int status = 0;
        // Waiting reaps the child and holds back the next action until the keys are typed. A wtype
        // killed by a signal counts as failed, as does a nonzero exit status.
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "wlinject: wtype failed\n");
            return false;
        }
        return true;
    }

    bool sync() { return wl_display_roundtrip(s_.display) != -1; }

    Session& s_;
    // Null until ensurePointer() first runs, so a run that sends only keys never creates one.
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
};

} // namespace

std::unique_ptr<Injector> makeWlrootsInjector(Session& session) {
    return std::make_unique<WlrootsInjector>(session);
}
