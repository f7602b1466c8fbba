#include "platform/Sjis.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace platform {
namespace {

// The two conversions, each opened once per thread on first use: opening a
// descriptor costs far more than a short conversion, and the log converts
// every line it names a script word in. A descriptor serves one thread at a
// time, so each thread keeps its own; they close when the thread ends.
class Converters {
  public:
    Converters() = default;
    Converters(const Converters&) = delete;
    Converters& operator=(const Converters&) = delete;
    ~Converters() {
        for (iconv_t cd : {toSjis_, toUtf8_})
            if (cd != kNone) iconv_close(cd);
    }
    // The descriptor to Shift-JIS (toSjis) or to UTF-8, put back in its
    // initial state; kNone when iconv cannot convert between the two.
    iconv_t Get(bool toSjis) {
        iconv_t& cd = toSjis ? toSjis_ : toUtf8_;
        if (cd == kNone) cd = toSjis ? iconv_open("CP932", "UTF-8") : iconv_open("UTF-8", "CP932");
        if (cd != kNone) iconv(cd, nullptr, nullptr, nullptr, nullptr);
        return cd;
    }
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

  private:
    iconv_t toSjis_ = kNone;
    iconv_t toUtf8_ = kNone;
};

// Converts text with iconv, to Shift-JIS or to UTF-8. With lenient set, a
// byte sequence that cannot be converted is replaced by '?' and the
// conversion goes on.
std::optional<std::string> Convert(bool toSjis, std::string_view in, bool lenient) {
    thread_local Converters converters;
    iconv_t cd = converters.Get(toSjis);
    if (cd == Converters::kNone) return std::nullopt;
    std::string out;
    std::vector<char> buf(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    bool ok = true;
    while (srcLeft > 0) {
        char* dst = buf.data();
        size_t dstLeft = buf.size();
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf.data(), static_cast<size_t>(dst - buf.data()));
        if (r != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        if (!lenient) {
            ok = false;
            break;
        }
        out.push_back('?');
        ++src;
        --srcLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    if (!ok) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::string> TryUtf8ToSjis(std::string_view utf8) {
    return Convert(true, utf8, false);
}
std::optional<std::string> TrySjisToUtf8(std::string_view sjis) {
    return Convert(false, sjis, false);
}
std::string Sjis(std::string_view utf8) {
    return Convert(true, utf8, true).value_or(std::string(utf8));
}
std::string Utf8(std::string_view sjis) {
    return Convert(false, sjis, true).value_or(std::string(sjis));
}

std::size_t ControlLength(std::string_view utf8, std::size_t i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x20 || b == 0x7F) return 1;
    if (b == 0xC2 && i + 1 < utf8.size()) {
        const auto next = static_cast<unsigned char>(utf8[i + 1]);
        if (next >= 0x80 && next <= 0x9F) return 2;  // U+0080..U+009F
    }
    return 0;
}

std::string EscapeControls(std::string_view utf8, std::string_view kept) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t control = ControlLength(utf8, i);
        if (control == 0 || (control == 1 && kept.find(utf8[i]) != std::string_view::npos)) {
            out += utf8[i++];
            continue;
        }
        char code[8];
        const auto last = static_cast<unsigned char>(utf8[i + control - 1]);
        std::snprintf(code, sizeof code, control == 1 ? "\\x%02X" : "\\u%04X", last);
        out += code;
        i += control;
    }
    return out;
}

}  // namespace platform
