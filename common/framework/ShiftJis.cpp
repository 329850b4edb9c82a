#include "framework/ShiftJis.h"

#include <cerrno>
#include <iconv.h>
#include <string_view>

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// One descriptor per direction and thread, opened once: opening one costs far more than
// converting a label.
class Converter {
public:
    Converter(const char* to, const char* from) : m_to(to), m_from(from), m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_cd != kNoConverter)
            iconv_close(m_cd);
        m_cd = kNoConverter;  // a conversion from a later destructor opens its own
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // The kept descriptor in its initial state, else one opened for this conversion
    // (`owned`: the caller closes it).
    iconv_t Acquire(bool& owned)
    {
        owned = m_cd == kNoConverter;
        if (owned)
            return iconv_open(m_to, m_from);
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        return m_cd;
    }

    bool FromUtf8() const { return std::string_view(m_from) == "UTF-8"; }

private:
    const char* m_to;
    const char* m_from;
    iconv_t m_cd;
};

// Converts with the thread's descriptor for the direction; on a byte sequence it cannot
// take, writes `replacement` and skips `skip` bytes.
bool Convert(Converter& converter, const std::string& in, std::string& out, const std::string& replacement)
{
    bool owned = false;
    iconv_t cd = converter.Acquire(owned);
    if (cd == kNoConverter) {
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
            if (converter.FromUtf8()) {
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
    if (owned)
        iconv_close(cd);
    return clean;
}

} // namespace

std::string SjisToUtf8(const std::string& sjis)
{
    std::string out;
    thread_local Converter toUtf8("UTF-8", "CP932");
    Convert(toUtf8, sjis, out, "\xEF\xBF\xBD");
    return out;
}

bool Utf8ToSjis(const std::string& utf8, std::string& sjis)
{
    thread_local Converter toSjis("CP932", "UTF-8");
    return Convert(toSjis, utf8, sjis, "?");
}

std::string Utf8ToSjis(const std::string& utf8)
{
    std::string out;
    Utf8ToSjis(utf8, out);
    return out;
}
