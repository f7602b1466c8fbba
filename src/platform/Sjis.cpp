#include "platform/Sjis.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace platform {
namespace {

// Converts text with iconv. With lenient set, a byte sequence that cannot be
// converted is replaced by '?' and the conversion goes on.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in,
                                   bool lenient) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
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
    iconv_close(cd);
    if (!ok) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::string> TryUtf8ToSjis(std::string_view utf8) {
    return Convert("CP932", "UTF-8", utf8, false);
}
std::optional<std::string> TrySjisToUtf8(std::string_view sjis) {
    return Convert("UTF-8", "CP932", sjis, false);
}
std::string Sjis(std::string_view utf8) {
    return Convert("CP932", "UTF-8", utf8, true).value_or(std::string(utf8));
}
std::string Utf8(std::string_view sjis) {
    return Convert("UTF-8", "CP932", sjis, true).value_or(std::string(sjis));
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
