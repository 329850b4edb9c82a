/*
 * Checks how a set of editor windows hands on commands, idle time and the program's close.
 * Recorder stands in for a real window and writes its calls into a log owned by the test, so one
 * comparison at the end proves both who was called and in which order.
 */
#include "app/EditorWindows.h"

#include <gtest/gtest.h>

namespace {

struct Recorder : IEditorWindow {
    uint16_t command;
    int can;
    bool stay;
    std::vector<std::string>* log;
    Recorder(uint16_t c, int can_, bool stay_, std::vector<std::string>* l) : command(c), can(can_), stay(stay_), log(l) {}
    bool Handles(uint16_t c) const override { return c == command; }
    void OnCommand(uint16_t c, EditorContext&) override { log->push_back("cmd " + std::to_string(c)); }
    int CanCommand(uint16_t, const EditorContext&) const override { return can; }
    void OnIdle(EditorContext&) override { log->push_back("idle " + std::to_string(command)); }
    // A window with stay set refuses the close by returning false, after it has logged that it was
    // asked.
    bool OnClose(EditorContext&) override
    {
        log->push_back("close " + std::to_string(command));
        return !stay;
    }
};

TEST(EditorWindows, CommandsReachOnlyTheirWindowAndUnknownOnesDoNothing)
{
    std::vector<std::string> log;
    cEditorWindows windows;
    EditorContext context;
    EXPECT_FALSE(windows.Dispatch(40063, context));
    EXPECT_EQ(windows.CanCommand(40063, context), -1);

    windows.Register(std::make_unique<Recorder>(40063, 1, false, &log));
    windows.Register(std::make_unique<Recorder>(40070, 0, true, &log));
    // A null window is dropped: three calls to Register leave a count of 2.
    windows.Register(nullptr);
    EXPECT_EQ(windows.Count(), 2u);
    EXPECT_TRUE(windows.Dispatch(40063, context));
    // No window handles command 1, so nothing is logged for it.
    EXPECT_FALSE(windows.Dispatch(1, context));
    EXPECT_EQ(windows.CanCommand(40063, context), 1);
    EXPECT_EQ(windows.CanCommand(40070, context), 0);
    windows.Idle(context);
    // The second window keeps the program running, so the close stops there.
    EXPECT_FALSE(windows.CloseAll(context));
    EXPECT_EQ(log, (std::vector<std::string>{"cmd 40063", "idle 40063", "idle 40070", "close 40063", "close 40070"}));
}

}  // namespace
