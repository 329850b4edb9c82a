/*
 * Turns indexes stored in the system data into names, and does the arithmetic for drawing columns
 * of texts and for the low colour of the status display. The text functions build on each other:
 * TextWidthChars measures one text, ColumnWidth finds the widest of a range, and CenterTextX and
 * LayoutTextList convert that width to dots. Because both use ColumnWidth, the position and the
 * box of a column agree as long as they are given the same range and cursor flag. The system data
 * is only read here.
 */
#include "data/SystemDataHelpers.h"

#include "framework/ShiftJis.h"

#include <algorithm>

// A stored font is a position in this table, so a new face belongs just before the empty entry,
// with kFontNameCount raised; inserting it earlier would give saved projects another font. Some
// literals are split, as in "\xB8" "E", because a hex escape takes in all hex digits that follow:
// unsplit, the E would become part of the escape instead of a letter.
const char* const FontNameTable[kFontNameCount + 1] = {
    "System",
    "Terminal",
    "FixedSys",
    "Roman",
    "Script",
    "Modern",
    "Small Fonts",
    "MS Serif",
    "WST_Czec",
    "WST_Engl",
    "WST_Fren",
    "WST_Germ",
    "WST_Ital",
    "WST_Span",
    "WST_Swed",
    "Courier",
    "MS Sans Serif",
    "Marlett",
    "Arial",
    "Arial CE",
    "Arial CYR",
    "Arial Greek",
    "Arial TUR",
    "Arial Baltic",
    "Courier New",
    "Courier New CE",
    "Courier New CYR",
    "Courier New Greek",
    "Courier New TUR",
    "Courier New Baltic",
    "Lucida Console",
    "Lucida Sans Unicode",
    "Times New Roman",
    "Times New Roman CE",
    "Times New Roman CYR",
    "Times New Roman Greek",
    "Times New Roman TUR",
    "Times New Roman Baltic",
    "Wingdings",
    "Symbol",
    "Verdana",
    "Arial Black",
    "Comic Sans MS",
    "Impact",
    "Georgia",
    "Franklin Gothic Medium",
    "Palatino Linotype",
    "Tahoma",
    "Trebuchet MS",
    "Webdings",
    "Estrangelo Edessa",
    "Gautami",
    "Latha",
    "Mangal",
    "MV Boli",
    "Raavi",
    "Shruti",
    "Tunga",
    "Sylfaen",
    "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E",  // 59 ＭＳ ゴシック
    "\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E",  // 60 ＭＳ Ｐゴシック
    "MS UI Gothic",
    "\x82\x6C\x82\x72 \x96\xBE\x92\xA9",  // 62 ＭＳ 明朝
    "\x82\x6C\x82\x72 \x82\x6F\x96\xBE\x92\xA9",  // 63 ＭＳ Ｐ明朝
    "Microsoft Sans Serif",
    "Gulim",
    "GulimChe",
    "Dotum",
    "DotumChe",
    "Batang",
    "BatangChe",
    "Gungsuh",
    "GungsuhChe",
    "SimSun",
    "NSimSun",
    "SimSun-PUA",
    "SimHei",
    "MingLiU",
    "PMingLiU",
    "Arial Narrow",
    "Book Antiqua",
    "Bookman Old Style",
    "Century",
    "Century Gothic",
    "Garamond",
    "MS Outlook",
    "HG\xBA\xDE\xBC\xAF\xB8" "E",  // 86 HGｺﾞｼｯｸE
    "HGP\xBA\xDE\xBC\xAF\xB8" "E",  // 87 HGPｺﾞｼｯｸE
    "HGS\xBA\xDE\xBC\xAF\xB8" "E",  // 88 HGSｺﾞｼｯｸE
    "HG\x8A\xDB\xBA\xDE\xBC\xAF\xB8M-PRO",  // 89 HG丸ｺﾞｼｯｸM-PRO
    "HG\x91\x6E\x89\x70\x8A\x70\xBA\xDE\xBC\xAF\xB8UB",  // 90 HG創英角ｺﾞｼｯｸUB
    "HGP\x91\x6E\x89\x70\x8A\x70\xBA\xDE\xBC\xAF\xB8UB",  // 91 HGP創英角ｺﾞｼｯｸUB
    "HGS\x91\x6E\x89\x70\x8A\x70\xBA\xDE\xBC\xAF\xB8UB",  // 92 HGS創英角ｺﾞｼｯｸUB
    "HG\x91\x6E\x89\x70\x8A\x70\xCE\xDF\xAF\xCC\xDF\x91\xCC",  // 93 HG創英角ﾎﾟｯﾌﾟ体
    "HGP\x91\x6E\x89\x70\x8A\x70\xCE\xDF\xAF\xCC\xDF\x91\xCC",  // 94 HGP創英角ﾎﾟｯﾌﾟ体
    "HGS\x91\x6E\x89\x70\x8A\x70\xCE\xDF\xAF\xCC\xDF\x91\xCC",  // 95 HGS創英角ﾎﾟｯﾌﾟ体
    "HG\x90\xB3\x9E\xB2\x8F\x91\x91\xCC-PRO",  // 96 HG正楷書体-PRO
    "InMusicSym",
    "Kartika",
    "Vrinda",
    "\x83\x81\x83\x43\x83\x8A\x83\x49",  // 100 メイリオ
    "MT Extra",
    "HG\xBA\xDE\xBC\xAF\xB8M",  // 102 HGｺﾞｼｯｸM
    "HGP\xBA\xDE\xBC\xAF\xB8M",  // 103 HGPｺﾞｼｯｸM
    "HGS\xBA\xDE\xBC\xAF\xB8M",  // 104 HGSｺﾞｼｯｸM
    "HG\x8D\x73\x8F\x91\x91\xCC",  // 105 HG行書体
    "HGP\x8D\x73\x8F\x91\x91\xCC",  // 106 HGP行書体
    "HGS\x8D\x73\x8F\x91\x91\xCC",  // 107 HGS行書体
    "HG\x8B\xB3\x89\xC8\x8F\x91\x91\xCC",  // 108 HG教科書体
    "HGP\x8B\xB3\x89\xC8\x8F\x91\x91\xCC",  // 109 HGP教科書体
    "HGS\x8B\xB3\x89\xC8\x8F\x91\x91\xCC",  // 110 HGS教科書体
    "HG\x96\xBE\x92\xA9" "B",  // 111 HG明朝B
    "HGP\x96\xBE\x92\xA9" "B",  // 112 HGP明朝B
    "HGS\x96\xBE\x92\xA9" "B",  // 113 HGS明朝B
    "HG\x96\xBE\x92\xA9" "E",  // 114 HG明朝E
    "HGP\x96\xBE\x92\xA9" "E",  // 115 HGP明朝E
    "HGS\x96\xBE\x92\xA9" "E",  // 116 HGS明朝E
    "HG\x91\x6E\x89\x70\xCC\xDF\xDA\xBE\xDE\xDD\xBD" "EB",  // 117 HG創英ﾌﾟﾚｾﾞﾝｽEB
    "HGP\x91\x6E\x89\x70\xCC\xDF\xDA\xBE\xDE\xDD\xBD" "EB",  // 118 HGP創英ﾌﾟﾚｾﾞﾝｽEB
    "HGS\x91\x6E\x89\x70\xCC\xDF\xDA\xBE\xDE\xDD\xBD" "EB",  // 119 HGS創英ﾌﾟﾚｾﾞﾝｽEB
    "OCRB",
    "Sydnie",
    "",
};

const char* const BitmapModeNames[3] = {
    "256\x90\x46(8bit) \x83\x4A\x83\x89\x81\x5B\x83\x70\x83\x8C\x83\x62\x83\x67\x82\xA0\x82\xE8",  // 256色(8bit) カラーパレットあり
    "1677\x96\x9C\x90\x46(24bit) \x83\x4A\x83\x89\x81\x5B\x83\x70\x83\x8C\x83\x62\x83\x67\x82\xC8\x82\xB5",  // 1677万色(24bit) カラーパレットなし
    "",
};

// Index 2, the 8-bit entry, has no counterpart in DepthNamesD3D, where 2 is the empty end entry.
const char* const DepthNamesDD[4] = {
    "32bit(1677\x96\x9C\x90\x46)",  // 32bit(1677万色)
    "16bit(32768\x90\x46)",  // 16bit(32768色)
    "8bit(256\x90\x46)",  // 8bit(256色)
    "",
};

const char* const DepthNamesD3D[3] = {
    "32bit(1677\x96\x9C\x90\x46)",  // 32bit(1677万色)
    "16bit(32768\x90\x46)",  // 16bit(32768色)
    "",
};

const char* FontFaceName(int32_t fontIndex)
{
    // Index 122 is the empty end entry and counts as out of range, so both -1 and 122 give face
    // 60.
    if (fontIndex < 0 || fontIndex >= kFontNameCount)
        fontIndex = kDefaultFontIndex;
    return FontNameTable[fontIndex];
}

// Walks the bytes and counts a lead byte together with its trail byte as one. The six bytes 8E 63
// 82 E8 48 50, two double-byte characters and "HP", give 4.
int32_t TextWidthChars(const std::string& text)
{
    int32_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lines of a text are added up, not compared: "AB\nCD" gives 4.
        if (c == '\n')
            continue;
        // A lead byte that is the last byte, or is followed by something that is no trail byte,
        // counts as a character of its own, and the next byte is then examined separately.
        if (IsSjisLeadByte(c) && i + 1 < text.size() && IsSjisTrailByte(static_cast<unsigned char>(text[i + 1])))
            ++i;
        ++count;
    }
    return count;
}

namespace {

constexpr int32_t kCharDots = 16;

// The widest of the texts, in characters, with the cursor's room.
int32_t ColumnWidth(const cSystemData& system, int32_t start, int32_t count, int32_t cursor)
{
    // Starting from 0 makes an empty range 0 characters wide, or 1 with the cursor.
    int32_t width = 0;
    for (int32_t i = 0; i < count; ++i)
        width = std::max(width, TextWidthChars(system.m_Texts.CheckedAt(start + i)));
    return cursor != 0 ? width + 1 : width;
}

} // namespace

int32_t CenterTextX(const cSystemData& system, int32_t x, int32_t start, int32_t count, int32_t cursor)
{
    // Multiplying before halving keeps the half character of odd widths: 5 characters are 80 dots,
    // half of which is 40, whereas 5 / 2 * 16 would give 32. With x = 320 and a widest text of 5
    // characters plus the cursor, the column starts at 320 - 96 / 2 = 272.
    return x - ColumnWidth(system, start, count, cursor) * kCharDots / 2;
}

bool LayoutTextList(const cSystemData& system, int32_t start, int32_t count, int32_t cursor, TextListLayout& layout)
{
    // Cleared before the check, so a call that returns false leaves an empty layout and not the
    // box of an earlier call.
    layout = TextListLayout();
    if (count <= 0)
        return false;
    // Two texts, the wider of 7 characters, with the cursor give a box of 8 * 16 = 128 by 2 * 16 =
    // 32 dots. The height allows one line per text, so a text with a line feed inside would need
    // more than it gets.
    layout.width = ColumnWidth(system, start, count, cursor) * kCharDots;
    layout.height = count * kCharDots;
    for (int32_t i = 0; i < count; ++i) {
        // This blank fills the extra character that ColumnWidth adds for the cursor.
        if (cursor != 0)
            layout.text += ' ';
        layout.text += system.m_Texts.CheckedAt(start + i);
        layout.text += '\n';
    }
    return true;
}

int32_t CheckStatusThreshold(const cSystemData& system, int32_t item, int32_t value, int32_t maximum)
{
    const cSysStatusItem& status = system.m_StatusItems.CheckedAt(item);
    // Unit 0 compares the value itself and any other unit a percentage; in both, a value exactly
    // at the threshold is low.
    if (status.m_nLowUnit == 0)
        return value <= status.m_nLowThreshold ? 1 : 0;
    // A percentage of a maximum of 0: never low, unless the value is negative.
    if (maximum == 0)
        return value < 0 ? 1 : 0;
    // 100.0 makes this a floating-point calculation, so fractions count: 1 of 3 is 33.3 percent
    // and not low for a threshold of 33, which whole-number division would have called low.
    double percent = value * 100.0 / maximum;
    return status.m_nLowThreshold >= percent ? 1 : 0;
}
