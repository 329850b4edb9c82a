#pragma once
#include <string>

// Text stays Shift-JIS (code page 932) bytes inside the programs; these convert at the edges.

// True when the byte can start a double-byte Shift-JIS character.
inline bool IsSjisLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// True when the byte can be the second byte of a double-byte character.
inline bool IsSjisTrailByte(unsigned char c)
{
    return c >= 0x40 && c <= 0xFC && c != 0x7F;
}

// Shift-JIS to UTF-8; a byte that cannot be converted becomes U+FFFD.
std::string SjisToUtf8(const std::string& sjis);

// UTF-8 to Shift-JIS. Returns false (and a best-effort result with '?') when some
// character has no Shift-JIS form.
bool Utf8ToSjis(const std::string& utf8, std::string& sjis);
std::string Utf8ToSjis(const std::string& utf8);
