// Trimming spaces but not line breaks, and copying to a new file that never
// replaces anything and never leaves half a file.

#include "platform/sys/Files.h"
#include "platform/sys/Strings.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>

TEST(Strings, TrimmingSpacesKeepsLineBreaks) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"", ""},
        {" \t25\t ", "25"},
        {"\u300025\u00a0\u2009", "25"},
        {"25\n", "25\n"},
        {"\r\n25 \u2028", "\r\n25 \u2028"},
        {" \n 25 \n ", "\n 25 \n"},
        {"\u0085x\u2029", "\u0085x\u2029"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::trimmingWhitespace(c.in), c.out) << c.in;
}

TEST(Files, CopyToNewFileCopiesOnlyWhereNothingIs) {
    const std::string dir = testenv::tempDir();
    const std::string src = dir + "/song.mp3";
    ASSERT_TRUE(platform::files::writeAtomic(src, "ID3 data"));
    const std::string out = testenv::tempDir();

    EXPECT_TRUE(platform::files::copyToNewFile(src, out + "/a.mp3"));
    EXPECT_EQ(platform::files::read(out + "/a.mp3"), "ID3 data");
    // Something at the target: refused, untouched.
    ASSERT_TRUE(platform::files::writeAtomic(out + "/b.mp3", "mine"));
    EXPECT_FALSE(platform::files::copyToNewFile(src, out + "/b.mp3"));
    EXPECT_EQ(platform::files::read(out + "/b.mp3"), "mine");
    ASSERT_EQ(::symlink("/nowhere", (out + "/c.mp3").c_str()), 0);
    EXPECT_FALSE(platform::files::copyToNewFile(src, out + "/c.mp3"));
    // Only regular files are copied; a missing folder fails.
    ASSERT_EQ(::mkfifo((dir + "/pipe.mp3").c_str(), 0600), 0);
    EXPECT_FALSE(platform::files::copyToNewFile(dir + "/pipe.mp3", out + "/d.mp3"));
    EXPECT_FALSE(platform::files::copyToNewFile(dir + "/missing.mp3", out + "/d.mp3"));
    EXPECT_FALSE(platform::files::copyToNewFile(src, out + "/no/such/folder.mp3"));
    // No temporary file is left behind by any of it.
    auto names = platform::files::list(out);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3"}));
}
