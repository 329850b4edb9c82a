/*
 * Checks ParseScript on plain text, with no window involved. One test reads a long good script and
 * looks at the records by position, so a line inserted into that script shifts the index of each
 * expectation after it. The other test puts one bad line between good ones and checks that the
 * error names it and that no records come back.
 */
#include "Script.h"

#include "framework/MessageBox.h"

#include <Qt>

#include <gtest/gtest.h>

TEST(ScriptParse, EachActionKeepsItsArguments)
{
    const ScriptParseResult parsed = ParseScript(
        "# a comment, then a blank line\n"
        "\n"
        "command 40077\n"
        "key Ctrl+Z\n"
        "key 103.2 Shift+Right Space 5\n"
        "click 104 1006 40 -3 right shift ctrl\n"
        "dblclick 103 0 1 2 left\n"
        "type 247 1001  two  words\\nnext \\\\ line\n"
        "answer-box cancel\n"
        "answer-file data/vekm/My Stage.vekm_680\r\n"
        "answer-file cancel\n"
        "wait 250\n"
        "close\n"
        "close 152\n"
        "dump menu\n"
        "dump 104.1\n"
        "drop 188 1328 bmp/my pictures\n"
        "drag 103.2 20 700\n"
        "wait-file other editor/done\n");
    // Both checks are fatal because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(parsed.error, "");
    const std::vector<ScriptLine>& l = parsed.lines;
    // The script has 19 lines; the comment and the blank line give no record, which leaves 17.
    ASSERT_EQ(l.size(), 17u);
    EXPECT_EQ(l[0].number, 3);
    EXPECT_EQ(l[0].action, ScriptAction::Command);
    EXPECT_EQ(l[0].value, 40077);

    ASSERT_EQ(l[1].chords.size(), 1u);
    EXPECT_EQ(l[1].window.id, 0);
    EXPECT_EQ(l[1].chords[0].key, Qt::Key_Z);
    EXPECT_TRUE(l[1].chords[0].ctrl);

    EXPECT_EQ(l[2].window.id, 103);
    // The part after the dot in `103.2` becomes the index, while a key line with no window leaves
    // the id at 0.
    EXPECT_EQ(l[2].window.index, 2);
    ASSERT_EQ(l[2].chords.size(), 3u);
    EXPECT_TRUE(l[2].chords[0].shift);
    EXPECT_EQ(l[2].chords[0].key, Qt::Key_Right);
    EXPECT_EQ(l[2].chords[1].key, Qt::Key_Space);
    EXPECT_EQ(l[2].chords[2].key, Qt::Key_5);

    EXPECT_EQ(l[3].action, ScriptAction::Click);
    EXPECT_EQ(l[3].control, 1006);
    EXPECT_EQ(l[3].x, 40);
    EXPECT_EQ(l[3].y, -3);
    EXPECT_TRUE(l[3].right && l[3].shift && l[3].ctrl);
    EXPECT_EQ(l[4].action, ScriptAction::DoubleClick);
    EXPECT_EQ(l[4].control, 0);
    EXPECT_FALSE(l[4].right || l[4].shift || l[4].ctrl);

    // The first space after the control number only separates; the second belongs to the text. The
    // parser receives a backslash and an n and turns them into a line break, and two backslashes
    // into one.
    EXPECT_EQ(l[5].text, " two  words\nnext \\ line");
    EXPECT_EQ(l[6].value, IDCANCEL);
    // This script line ends in \r\n: the carriage return must not stick to the path, while the
    // space in the name stays.
    EXPECT_EQ(l[7].text, "data/vekm/My Stage.vekm_680");
    EXPECT_FALSE(l[7].cancel);
    EXPECT_TRUE(l[8].cancel);
    EXPECT_EQ(l[9].value, 250);
    EXPECT_EQ(l[10].window.id, 0);
    EXPECT_EQ(l[11].window.id, 152);
    EXPECT_TRUE(l[12].menu);
    EXPECT_EQ(l[13].window.id, 104);
    EXPECT_EQ(l[13].source, "dump 104.1");
    EXPECT_EQ(l[14].action, ScriptAction::Drop);
    EXPECT_EQ(l[14].window.id, 188);
    EXPECT_EQ(l[14].control, 1328);
    EXPECT_EQ(l[14].text, "bmp/my pictures");
    EXPECT_EQ(l[15].action, ScriptAction::Drag);
    EXPECT_EQ(l[15].window.index, 2);
    EXPECT_EQ(l[15].x, 20);
    EXPECT_EQ(l[15].y, 700);
    EXPECT_EQ(l[16].action, ScriptAction::WaitFile);
    EXPECT_EQ(l[16].text, "other editor/done");
}

TEST(ScriptParse, TheFirstBadLineIsNamedWithItsNumber)
{
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"comand 40077", "unknown action"},
        {"command", "expected `command ID`"},
        {"command 70000", "bad command id"},
        {"key Ctrl+Q+", "unknown key"},
        {"key Hyper+A", "unknown key"},
        {"key 104", "unknown key"},  // a window alone: no keys
        {"click 104 1006 1 2", "expected `click"},
        {"click 104 1006 1 2 middle", "expected left or right"},
        {"press 104.0 1006 1 2 left", "bad window"},
        {"move 104 x 1 2 left", "bad control"},
        {"release 104 1006 1 2 left alt", "expected shift or ctrl"},
        {"type 104", "expected `type"},
        {"answer-box MAYBE", "expected YES, NO, CANCEL or OK"},
        {"wait soon", "bad milliseconds"},
        {"wait-file", "expected `wait-file PATH`"},
        {"close 104 105", "expected `close [WINDOW]`"},
        {"dump", "expected `dump"},
        {"drop 188 1328", "expected `drop WINDOW CONTROL PATH`"},
        {"drop 188 list a.bmp", "bad control"},
        {"drag 103 20", "expected `drag WINDOW X Y`"},
        {"drag 103 20 down", "bad position"},
    };
    for (const auto& c : cases) {
        // The blank line is counted, so the bad line is number 3.
        const ScriptParseResult parsed = ParseScript(std::string("command 1\n\n") + c.line + "\ncommand 2\n");
        EXPECT_TRUE(parsed.lines.empty()) << c.line;
        EXPECT_EQ(parsed.error.rfind(std::string("line 3: ") + c.line + ": ", 0), 0u) << parsed.error;
        EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << parsed.error;
    }
}
