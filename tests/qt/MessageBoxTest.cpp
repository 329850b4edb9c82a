#include "framework/MessageBox.h"
#include "framework/WinMessages.h"

#include <gtest/gtest.h>

TEST(MessageNames, FindsFirstNameOfANumberElseTheNumber)
{
    EXPECT_STREQ(GetMessageName(16), "WM_CLOSE");
    EXPECT_STREQ(GetMessageName(256), "WM_KEYFIRST");
    EXPECT_STREQ(GetMessageName(271), "WM_IME_COMPOSITION");
    EXPECT_STREQ(GetMessageName(512), "WM_MOUSEFIRST");
    EXPECT_STREQ(GetMessageName(911), "WM_PENWINLAST");
    EXPECT_STREQ(GetMessageName(32768), "WM_APP");
    EXPECT_STREQ(GetMessageName(1025), "1025");
    int count = 0;
    const MessageName* table = MessageNameTable(&count);
    EXPECT_EQ(count, 192);
    EXPECT_STREQ(table[count - 1].name, "WM_USER");
}
