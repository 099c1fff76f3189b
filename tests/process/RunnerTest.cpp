// The process runner with small /bin/sh scripts. Time-outs are kept short
// (0.3 s) so every case runs well under a second.

#include "monitor/RunCommand.h"
#include "platform/sys/Files.h"
#include "platform/sys/Process.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>

namespace {

using platform::process::RunOptions;

struct Stopwatch {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

std::string sh(const std::string& script, double timeout = 3.0,
               std::optional<std::string> cwd = std::nullopt) {
    return monitor::runCommand("/bin/sh", {"-c", script}, timeout, cwd);
}

std::string numbers(int upTo) {
    std::string s;
    for (int i = 1; i <= upTo; ++i) s += std::to_string(i) + "\n";
    return s;
}

// Bound on a timed-out run: time-out + SIGTERM grace + wait after SIGKILL,
// with room for a loaded machine.
double boundFor(double timeout) {
    RunOptions d;
    return timeout + d.termGrace + d.killWait + 0.3;
}

TEST(RunCommand, ReturnsOutputUnchangedWithTrailingNewline) {
    EXPECT_EQ(sh("echo hello"), "hello\n");
    EXPECT_EQ(sh("printf '你好，世界'"), "你好，世界");
    EXPECT_EQ(sh("printf ''"), "");
    // Arguments go through unchanged, without a shell in between.
    EXPECT_EQ(monitor::runCommand("/bin/echo", {"a b", "$HOME", "'q'"}), "a b $HOME 'q'\n");
}

TEST(RunCommand, CollectsMoreThanOneChunkInOrder) {
    // About 290 KB: several 64 KiB chunks and several pipe refills.
    std::string out = sh("i=1; while [ $i -le 50000 ]; do echo $i; i=$((i+1)); done");
    ASSERT_GT(out.size(), 4 * platform::process::READ_CHUNK);
    EXPECT_EQ(out, numbers(50000));
}

TEST(RunCommand, DrainsAndDropsStandardError) {
    Stopwatch watch;
    std::string out = sh("i=1; while [ $i -le 40000 ]; do echo err$i >&2; i=$((i+1)); done; echo done");
    EXPECT_EQ(out, "done\n");
    EXPECT_LT(watch.seconds(), 3.0);  // never stalled on a full error pipe
    EXPECT_EQ(sh("echo only-errors >&2"), "");
}

TEST(RunCommand, InvalidUtf8GivesEmptyText) {
    EXPECT_EQ(sh("printf 'ok\\377\\n'"), "");
    EXPECT_EQ(sh("printf '\\300\\257'"), "");   // overlong "/"
    EXPECT_EQ(sh("printf '\\355\\240\\200'"), "");  // a surrogate
    EXPECT_EQ(sh("printf '\\344\\275'"), "");   // cut-off sequence
}

TEST(RunCommand, Utf8ValidatorTable) {
    struct Case { std::string bytes; bool valid; };
    const Case cases[] = {
        {"", true},
        {"plain ascii\n", true},
        {"\xC3\xA9", true},                  // é
        {"\xE4\xBD\xA0", true},              // 你
        {"\xF0\x9F\x98\x80", true},          // emoji
        {"\xF4\x8F\xBF\xBF", true},          // U+10FFFF
        {"\x80", false},                     // lone continuation
        {"\xC1\xBF", false},                 // overlong
        {"\xE0\x80\x80", false},             // overlong
        {"\xED\xA0\x80", false},             // surrogate
        {"\xF4\x90\x80\x80", false},         // above U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\xE4\xBD", false},                 // truncated
        {"\xE4\x41\xA0", false},             // bad continuation
    };
    for (const auto& c : cases) EXPECT_EQ(platform::process::isValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(RunCommand, ProgramThatCannotStartGivesEmptyTextAtOnce) {
    Stopwatch watch;
    EXPECT_EQ(monitor::runCommand("/nonexistent/program", {}, 5.0), "");
    std::string notExecutable = testenv::tempDir() + "/plain.txt";
    ASSERT_TRUE(platform::files::writeAtomic(notExecutable, "echo hi\n"));
    EXPECT_EQ(monitor::runCommand(notExecutable, {}, 5.0), "");
    // A relative name is not looked up on PATH.
    EXPECT_EQ(monitor::runCommand("echo", {"hi"}, 5.0), "");
    // A working folder that does not exist is a launch failure too.
    EXPECT_EQ(monitor::runCommand("/bin/pwd", {}, 5.0, std::string("/nonexistent/folder")), "");
    EXPECT_LT(watch.seconds(), 1.0);
}

TEST(RunCommand, HonoursTheWorkingFolder) {
    std::string dir = testenv::tempDir() + "/with blank";
    ASSERT_TRUE(platform::files::createDirectories(dir));
    EXPECT_EQ(monitor::runCommand("/bin/sh", {"-c", "pwd -P"}, 3.0, dir), dir + "\n");
    ASSERT_TRUE(platform::files::writeAtomic(dir + "/note.txt", "from the folder"));
    EXPECT_EQ(sh("cat note.txt", 3.0, dir), "from the folder");
}

TEST(RunCommand, StandardInputIsEmpty) {
    Stopwatch watch;
    EXPECT_EQ(sh("cat; echo end", 3.0), "end\n");
    EXPECT_LT(watch.seconds(), 1.0);
}

TEST(RunCommand, StopsAProgramAtTheTimeOutAndKeepsWhatItPrinted) {
    Stopwatch watch;
    EXPECT_EQ(sh("echo before; sleep 5; echo after", 0.3), "before\n");
    double took = watch.seconds();
    EXPECT_GE(took, 0.28);
    EXPECT_LT(took, boundFor(0.3));
}

TEST(RunCommand, BackgroundGrandchildHoldingThePipeCannotHoldTheCaller) {
    // The program ends at once; what it started in the background keeps its
    // standard output open. The caller comes back by the time-out with
    // everything the program printed.
    Stopwatch watch;
    std::string out = sh("sleep 5 & echo $!; echo done", 0.3);
    EXPECT_LT(watch.seconds(), boundFor(0.3));
    const auto newline = out.find('\n');
    ASSERT_NE(newline, std::string::npos) << out;
    EXPECT_EQ(out.substr(newline + 1), "done\n");
    ::kill(std::stoi(out.substr(0, newline)), SIGKILL);
}

TEST(RunCommand, ZeroTimeOutStopsTheProgramAtOnce) {
    Stopwatch watch;
    EXPECT_EQ(sh("sleep 5", 0.0), "");
    EXPECT_LT(watch.seconds(), boundFor(0.0));
}

// The two cases that need SIGKILL run with a shorter grace than the
// runner's default, to keep the test quick; the bound is the same code.
RunOptions stubbornOptions() {
    RunOptions o;
    o.timeout = 0.2;
    o.termGrace = 0.2;
    o.killWait = 0.1;
    return o;
}

TEST(ProcessRun, ChildThatIgnoresSigtermIsKilledAfterTheGrace) {
    RunOptions o = stubbornOptions();
    Stopwatch watch;
    auto r = platform::process::run(
        "/bin/sh", {"-c", "trap '' TERM; echo stubborn; while :; do sleep 0.05; done"}, o);
    double took = watch.seconds();
    EXPECT_EQ(r.out, "stubborn\n");
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.signal, SIGKILL);
    EXPECT_GE(took, o.timeout + o.termGrace - 0.05);  // SIGTERM alone did not end it
    EXPECT_LT(took, o.timeout + o.termGrace + o.killWait + 0.3);
}

TEST(ProcessRun, GrandchildInItsOwnSessionCannotHoldTheCaller) {
    // Out of reach of the group's signals, and the child itself never ends.
    RunOptions o = stubbornOptions();
    Stopwatch watch;
    auto r = platform::process::run(
        "/bin/sh", {"-c", "setsid sleep 3 & echo $!; trap '' TERM; while :; do sleep 0.05; done"},
        o);
    EXPECT_LT(watch.seconds(), o.timeout + o.termGrace + o.killWait + 0.3);
    ASSERT_FALSE(r.out.empty());
    ::kill(std::stoi(r.out), SIGKILL);
}

TEST(ProcessRun, ReportsExitStatusSignalAndTimeOut) {
    RunOptions quick;
    quick.timeout = 2.0;
    auto ok = platform::process::run("/bin/sh", {"-c", "exit 3"}, quick);
    EXPECT_TRUE(ok.launched);
    EXPECT_EQ(ok.exitCode, 3);
    EXPECT_FALSE(ok.timedOut);
    EXPECT_FALSE(ok.signal.has_value());

    RunOptions shortOne;
    shortOne.timeout = 0.2;
    auto slow = platform::process::run("/bin/sh", {"-c", "sleep 5"}, shortOne);
    EXPECT_TRUE(slow.timedOut);
    EXPECT_FALSE(slow.exitCode.has_value());
    EXPECT_EQ(slow.signal, SIGTERM);

    auto missing = platform::process::run("/nonexistent", {}, quick);
    EXPECT_FALSE(missing.launched);
    EXPECT_NE(missing.launchError, 0);
}

TEST(ProcessRun, CapturesStandardErrorWhenAsked) {
    RunOptions opts;
    opts.out = platform::process::Stream::Discard;
    opts.err = platform::process::Stream::Capture;
    auto r = platform::process::run("/bin/sh", {"-c", "echo out; echo err >&2"}, opts);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "err\n");
}

TEST(ShellQuote, KeepsEveryCharacterLiteral) {
    using platform::process::shellQuote;
    EXPECT_EQ(shellQuote("plain"), "'plain'");
    EXPECT_EQ(shellQuote("it's"), "'it'\\''s'");
    EXPECT_EQ(shellQuote(""), "''");
    // The shell gives back exactly what went in.
    for (std::string s : {"a b", "it's", "$(id -u); `x` \"q\" \\ \n end", "'''"}) {
        EXPECT_EQ(monitor::runCommand("/bin/sh", {"-c", "printf %s " + shellQuote(s)}), s);
    }
}

}  // namespace
