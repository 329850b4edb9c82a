#include "framework/ShiftJis.h"

#include <cerrno>
#include <iconv.h>

namespace {

// Converts with one iconv descriptor; on a byte sequence it cannot take, writes
// `replacement` and skips `skip` bytes.
bool Convert(const char* to, const char* from, const std::string& in, std::string& out,
             const std::string& replacement)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        out = in;
        return false;
    }
    bool clean = true;
    out.clear();
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[1024];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: skip one unit of the input and go on.
            clean = false;
            out += replacement;
            size_t skip = 1;
            if (std::string(from) == "UTF-8") {
                unsigned char c = static_cast<unsigned char>(*src);
                skip = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
                if (skip > srcLeft)
                    skip = srcLeft;
            }
            src += skip;
            srcLeft -= skip;
        }
    }
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    iconv_close(cd);
    return clean;
}

} // namespace

std::string SjisToUtf8(const std::string& sjis)
{
    std::string out;
    Convert("UTF-8", "CP932", sjis, out, "\xEF\xBF\xBD");
    return out;
}

bool Utf8ToSjis(const std::string& utf8, std::string& sjis)
{
    return Convert("CP932", "UTF-8", utf8, sjis, "?");
}

std::string Utf8ToSjis(const std::string& utf8)
{
    std::string out;
    Utf8ToSjis(utf8, out);
    return out;
}
