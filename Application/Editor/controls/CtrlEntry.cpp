/*
 * Reports a failed control lookup by id; the message bytes are Shift-JIS, written as escapes.
 */
#include "controls/CtrlEntry.h"

void ReportMissingCtrlId(uint16_t id)
{
    // コントロールID 【%u】 が見つかりません！
    ReportEditorFault(FormatNewString(
        "\x83R\x83\x93\x83g\x83\x8D\x81[\x83\x8BID \x81y%u\x81z \x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC"
        "\x82\xB9\x82\xF1\x81I",
        static_cast<unsigned>(id)));
}
