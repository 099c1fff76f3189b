// Trimming white space the way the foundation library does, regular-file
// checks, and sounds that keep themselves alive while they play.

#include "platform/sys/Files.h"
#include "platform/sys/Sound.h"
#include "platform/sys/Strings.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

using platform::trimmingWhitespaceAndNewlines;

TEST(Strings, TrimmingTakesAsciiAndUnicodeSpacesFromBothEndsOnly) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {" \t\r\n\v\f", ""},
        {"abc", "abc"},
        {"  a b  ", "a b"},
        {"\u3000起来走走\u3000", "起来走走"},          // ideographic space
        {"\u00a0x\u00a0", "x"},                     // no-break space
        {"\u2028\u2029\u200a\u2000x\u202f\u205f\u0085\u1680", "x"},
        {"\u200b x", "\u200b x"},                   // a zero-width space is no white space
        {"喝\u3000水", "喝\u3000水"},                  // inner ones stay
        {"⏰ 时间已经到了\n", "⏰ 时间已经到了"},
        {"\xff x \xfe", "\xff x \xfe"},             // malformed bytes are kept
        {" \xe3\x80", "\xe3\x80"},                  // a cut sequence at the end too
    };
    for (const Case& c : cases) EXPECT_EQ(trimmingWhitespaceAndNewlines(c.in), c.out) << c.in;
}

TEST(Files, RegularFilesAndLinksToThemOnly) {
    const std::string dir = testenv::tempDir();
    platform::files::writeAtomic(dir + "/f", "x");
    std::filesystem::create_directory(dir + "/d");
    ASSERT_EQ(::mkfifo((dir + "/p").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir + "/f", dir + "/lf");
    std::filesystem::create_symlink(dir + "/d", dir + "/ld");
    std::filesystem::create_symlink(dir + "/none", dir + "/dead");
    EXPECT_TRUE(platform::files::isRegularFile(dir + "/f"));
    EXPECT_TRUE(platform::files::isRegularFile(dir + "/lf"));
    for (const char* n : {"/d", "/p", "/ld", "/dead", "/none"})
        EXPECT_FALSE(platform::files::isRegularFile(dir + n)) << n;
    EXPECT_FALSE(platform::files::isRegularFile("/dev/null"));
}

TEST(Sounds, APlayingSoundLivesOnUntilItEndsOrIsStopped) {
    auto fake = std::make_shared<platform::FakeSoundBackend>();
    platform::setSoundBackend(fake);
    const std::string path = testenv::tempDir() + "/ding.wav";
    platform::files::writeAtomic(path, "x");

    // Let go while playing: it plays on, until it runs out.
    std::weak_ptr<platform::Sound> weak;
    {
        auto s = platform::Sound::fromFile(path);
        ASSERT_TRUE(s);
        s->play();
        weak = s;
    }
    testenv::clock().runPending();
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(fake->playingCount(), 1);
    fake->finishAll();
    testenv::clock().runPending();
    EXPECT_TRUE(weak.expired());

    // Stopped: let go as well. A looping sound only goes when stopped.
    auto loop = platform::Sound::fromFile(path);
    loop->setLoops(true);
    loop->play();
    weak = loop;
    loop.reset();
    fake->finishAll();
    testenv::clock().runPending();
    ASSERT_FALSE(weak.expired());
    weak.lock()->stop();
    testenv::clock().runPending();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(fake->playingCount(), 0);

    // A sound never played is not kept.
    weak = platform::Sound::fromFile(path);
    EXPECT_TRUE(weak.expired());
}

TEST(Sounds, OnlyRegularFilesAreOpened) {
    auto fake = std::make_shared<platform::FakeSoundBackend>();
    platform::setSoundBackend(fake);
    const std::string dir = testenv::tempDir();
    ASSERT_EQ(::mkfifo((dir + "/pipe.wav").c_str(), 0600), 0);
    std::filesystem::create_directory(dir + "/folder.wav");
    EXPECT_EQ(platform::Sound::fromFile(dir + "/pipe.wav"), nullptr);
    EXPECT_EQ(platform::Sound::fromFile(dir + "/folder.wav"), nullptr);
}
