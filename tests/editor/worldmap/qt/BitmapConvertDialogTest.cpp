/*
 * Runs the bitmap convert dialog with real widgets, from its settings to the converted file. Each
 * test fills the shared config, creates the dialog and finds controls by their resource ids. It
 * then acts through a drop, a command message or hook keys, and checks the widgets, the dialog's
 * file names or the bytes written to disk.
 */
#include "framework/MessageBox.h"
#include "qt/QtTestApp.h"
#include "support/GreyBmp.h"
#include "support/TempDir.h"
#include "worldmap/BitmapConvertDialog.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct BitmapConvertDialog : ::testing::Test {
    // Qt needs its application object before a widget is created, so this runs ahead of each
    // dialog.
    void SetUp() override { TestApp(); }
    ColourTable main{}, second{};
    cEditConfig config;
};

TEST_F(BitmapConvertDialog, EnablingFollowsTheChecks)
{
    struct Case {
        int32_t trans, line, same;
    };
    // The three settings are mixed so that a control tied to the wrong one shows up. {0, 1, 1}
    // must grey 1329 and 1332 but leave 1339 and 1341 on; 1332 is the inverted one.
    for (const Case c : {Case{1, 0, 0}, Case{0, 1, 1}, Case{1, 1, 0}}) {
        config.m_bConvTransparent = c.trans;
        config.m_bConvLineColor = c.line;
        config.m_bConvSameOutput = c.same;
        cDlgBmpConvert dialog(nullptr, nullptr, config, main, second);
        dialog.Create(0, 1);
        ASSERT_TRUE(dialog.m_hWnd);
        EXPECT_EQ(GetDlgItem(dialog.m_hWnd, 1329)->isEnabled(), c.trans != 0);
        EXPECT_EQ(GetDlgItem(dialog.m_hWnd, 1339)->isEnabled(), c.line != 0);
        EXPECT_EQ(GetDlgItem(dialog.m_hWnd, 1341)->isEnabled(), c.line != 0);
        EXPECT_EQ(GetDlgItem(dialog.m_hWnd, 1332)->isEnabled(), c.same == 0);
        dialog.Destroy();
    }
}

TEST_F(BitmapConvertDialog, ADroppedFileIsListedOnceAndConverted)
{
    TempDir dir;
    ScriptedMessageBoxes boxes;
    for (uint32_t i = 0; i < 256; ++i)
        second[i] = i | i << 8 | i << 16;
    std::filesystem::create_directories("bmp/convert");
    WriteBytes("bmp/in.bmp", GreyBmp8(100));
    config.m_bConvTransparent = 0;
    cDlgBmpConvert dialog(nullptr, nullptr, config, main, second);
    dialog.Create(0, 1);
    ASSERT_TRUE(dialog.m_hWnd);

    // The window system's drop reaches AddDropped with the local paths.
    const std::string dropped = dir.Path() + "/bmp/in.bmp";
    dialog.AddDropped({dropped});
    // The second drop of the same path must add nothing: the count of 2 below is one file plus the
    // end row. The absolute path is listed relative to the working directory, with backslashes.
    dialog.AddDropped({dropped});
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(dialog.m_hWnd, 1328));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text().toStdString(), "bmp\\in.bmp");
    EXPECT_EQ(list->item(1)->text(), QString(64, QLatin1Char('-'))) << "the end row";

    // SendMessage returns after the command has run, so the box and the output file can be checked
    // at once.
    SendMessage(dialog.m_hWnd, WM_COMMAND, MakeWParam(1007, BN_CLICKED), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "\x95\xCF\x8A\xB7\x8A\xAE\x97\xB9\x81I");  // 変換完了！
    const auto out = ReadBytes("bmp/convert/in.bmp");
    // An 8-bit bitmap has 54 bytes of headers, 256 palette entries of 4 bytes, and rows padded to
    // 4 bytes. The first pixel is therefore at 54 + 1024.
    ASSERT_EQ(out.size(), 54u + 1024u + 4u);
    EXPECT_EQ(out[54 + 1024], 100);
    dialog.Destroy();
}

// The file list is left with the ids it was built with: the keys of the modal tool cut,
// copy, paste, append, insert, clear and delete its names.
TEST_F(BitmapConvertDialog, TheFileListTakesTheListKeys)
{
    cDlgBmpConvert dialog(nullptr, nullptr, config, main, second);
    dialog.Create(0, 1);
    ASSERT_TRUE(dialog.m_hWnd);
    dialog.m_bModeless = dialog.m_Hook.m_bModeless = 0;  // as DoModal runs it
    dialog.m_Files = {"a.bmp", "b.bmp"};
    // The names were set behind the widget's back, so its rows must be rebuilt before one can be
    // clicked.
    dialog.FillList();
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(dialog.m_hWnd, 1328));
    ASSERT_TRUE(list);
    dialog.m_hWnd->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.m_hWnd));
    // The click makes the first row current, which is the row the first cut takes.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    // As a quick hand types it: Ctrl is up again before the hook's posted key runs.
    auto key = [&](uint32_t code, bool ctrl) {
        if (ctrl)
            cHook::HookProc(0, VK_CONTROL, 1);
        cHook::HookProc(0, code, 1);
        // The set top bits mark a key release, while the plain 1 above is a first press.
        cHook::HookProc(0, code, 0xC0000001u);
        if (ctrl)
            cHook::HookProc(0, VK_CONTROL, 0xC0000001u);
        DeliverPostedMessages();
        return std::vector<std::string>(dialog.m_Files.begin(), dialog.m_Files.end());
    };
    using Names = std::vector<std::string>;
    // Cutting takes a.bmp from row 0, and the paste puts it back ahead of b.bmp, so the list
    // returns to its starting order.
    EXPECT_EQ(key('X', true), (Names{"b.bmp"}));
    EXPECT_EQ(key('V', true), (Names{"a.bmp", "b.bmp"}));
    EXPECT_EQ(key('C', true), (Names{"a.bmp", "b.bmp"}));
    EXPECT_EQ(key('V', false), (Names{"a.bmp", "b.bmp"})) << "paste needs Ctrl";
    EXPECT_EQ(key('I', true), (Names{"a.bmp", "b.bmp", "", ""})) << "append, then insert";
    EXPECT_EQ(key(VK_DELETE, false), (Names{"a.bmp", "b.bmp", ""})) << "clear, then delete";
    // Three names remain, and the end row makes four.
    EXPECT_EQ(list->count(), 4);
    dialog.Destroy();
}

}  // namespace
