/*
 * Feeds one batch of JSON request lines to the built pellicor-edtext program and compares its exit
 * code and answer lines with the expected ones. The batch goes in and the answers come out through
 * two files in the test temp directory, and the output file is read once the child has ended.
 * Answers are matched by position, so the order of the request lines and of the expectations must
 * stay in step.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program; it is passed on so that the child runs with the
// test's own environment.
extern char** environ;

namespace {

// Runs pellicor-edtext with `input` on its standard input; its standard output and exit code.
void RunEdText(const std::string& input, std::string& output, int& exitCode)
{
    const std::string dir = ::testing::TempDir();
    const std::string in = dir + "edtext_in.txt";
    const std::string out = dir + "edtext_out.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the child opens it.
    std::ofstream(in, std::ios::binary) << input;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string program = std::string(PELLICOR_BIN_DIR) + "/pellicor-edtext";
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    // A failed ASSERT returns from this void function only, which is why the results travel
    // through references: exitCode then keeps the caller's -1 and the check there fails too.
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    exitCode = WEXITSTATUS(status);
    std::ostringstream text;
    text << std::ifstream(out, std::ios::binary).rdbuf();
    output = text.str();
}

// Closes the "ctx" object but not the request around it, so each user appends one more "}". The
// entry at index 1 of CharaEffect is the one the first summary request names with its parameter 1.
const char* const kEmptyContext =
    R"j("ctx":{"db":{"AnimeSet":[],"SwordType":[{"name":"剣"}],"Picture":[],"Sound":[],"Bgm":[],)j"
    R"j("Anime":[{"name":"なし","frames":[]},{"name":"走る","frames":[3,4]}],"Effect":[],)j"
    R"j("CharaEffect":[{"name":"","kind":0,"params":[0,0,0,0,0]},{"name":"破裂","kind":1,"params":[12,0,32,0,0]}],"ScrEffect":[]},)j"
    R"j("palette":{"common":{"blocks":[""],"charas":["","スライム"],"items":[""]},"stage":{"blocks":[],"charas":[],"items":[]}},)j"
    R"j("vars":{"common":[],"stage":[]}})j";

TEST(EdTextProgramTest, AnswersEveryRequestKindInOrderAndGoesOnAfterBadOnes)
{
    const std::string summary = R"j({"id":3,"op":"summary","list":"chara","command":{"table":0,"kind":29,)j"
                                R"j("parameters":[1,2,0],"text":"","run_time":0,"parallel":0,"movement":null,"shot":null},)j" +
                                std::string(kEmptyContext) + "}";
    const std::string summon = R"j({"id":4,"op":"summary","list":"chara","command":{"table":0,"kind":14,"parameters":[],)j"
                               R"j("text":"","run_time":2,"parallel":1,"movement":null,"shot":{"count":1,"formation":0,)j"
                               R"j("direction":0,"angle_offset":0,"clone_count":0,"move_type":0,"speed":0,"power":0,)j"
                               R"j("summon_type":0,"summon_palette":0,"summon_number":257}},)j" +
                               std::string(kEmptyContext) + "}";
    // The first request supplies 0 for its one random draw, which turns rand(0,1) into a division
    // by zero. The seventh line is cut off on purpose and the eighth lacks its "keycond"; the
    // ninth shows that answers go on after both.
    const std::string input =
        R"j({"id":1,"op":"syntax","text":"hp = 10 / rand(0,1)","rand":[0]})j" "\n"
        R"j({"id":"two","op":"syntax","text":"my.v1 = (tg.hp + 3) * 2","rand":[]})j" "\n" +
        summary + "\n" + summon + "\n" +
        R"j({"id":5,"op":"condrow","condition":{"kind":4,"left_operand_kind":0,"left_variable_kind":0,"subject":0,)j"
        R"j("left_index":1,"left_number":0,"right_operand_kind":0,"value":50,"random_min":0,"random_max":0,)j"
        R"j("right_subject":0,"right_index":0,"right_variable_kind":0,"right_number":0,"comparison":2,"percent":1,)j"
        R"j("distance_axis":0},"ctx":{"editing":"item","vars":{"common":[],"stage":[]}}})j" "\n"
        R"j({"id":6,"op":"keyrow","keycond":{"key_states":[0,1,1],"forward_swap":0,"held_min":2,"held_max":8,)j"
        R"j("unlimited":0,"judge_type":2}})j" "\n"
        "{\"id\":7,\"op\":\n"
        R"j({"id":8,"op":"keyrow"})j" "\n"
        R"j({"id":9,"op":"syntax","text":"1 +","rand":[]})j" "\n";
    std::string output;
    int exitCode = -1;
    RunEdText(input, output, exitCode);
    EXPECT_EQ(exitCode, 0);
    std::istringstream lines(output);
    std::vector<std::string> answers;
    for (std::string line; std::getline(lines, line);)
        answers.push_back(line);
    // Stops here on a wrong count, since the checks below index answers directly.
    ASSERT_EQ(answers.size(), 9u) << output;
    EXPECT_EQ(answers[0], R"j({"id":1,"ok":0,"msgs":["0除算が行われました！(hp = 10 / 0)"]})j");
    EXPECT_EQ(answers[1], R"j({"id":"two","ok":1,"msgs":[]})j");
    EXPECT_EQ(answers[2], R"j({"id":3,"text":"24 ◆ キャラエフェクトの実行 ◆ 破裂 往復実行","guards":0})j");
    // Summoned definition 257 taken as 16 bits, beyond the palette: the number, no name.
    EXPECT_EQ(answers[3], R"j({"id":4,"text":"P-2 ◆ キャラ召喚 ◆ 「257 」","guards":0})j");
    EXPECT_EQ(answers[4], R"j({"id":5,"text":"ステータス条件 ： 主人公 の HP が 50% 以上","guards":0})j");
    EXPECT_EQ(answers[5], R"j({"id":6,"text":"2～8 ： ← / → ","guards":16})j");
    // Only the start is compared; the rest is the parser's reason and byte offset, here "value
    // expected at 13".
    EXPECT_EQ(answers[6].rfind(R"j({"id":null,"error":"malformed JSON)j", 0), 0u) << answers[6];
    EXPECT_EQ(answers[7], R"j({"id":8,"error":"missing field \"keycond\""})j");
    EXPECT_EQ(answers[8], R"j({"id":9,"ok":0,"msgs":["演算子 \"+\" の使い方が不正です！"]})j");
}

} // namespace
