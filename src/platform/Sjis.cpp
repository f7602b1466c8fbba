#include "platform/Sjis.h"

#include <iconv.h>

#include <cerrno>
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

}  // namespace platform
