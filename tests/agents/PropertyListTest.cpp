// The two launch-agent property lists and the defaults domain, byte for byte.

#include "core/PopoverController.h"
#include "platform/sys/Files.h"
#include "platform/sys/PropertyList.h"
#include "platform/sys/UserDefaults.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>

namespace {

namespace files = platform::files;

const char* const HEAD =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\"><dict>\n";

// Well-formed XML, and the text of every <string> element in order.
std::vector<std::string> strings(const std::string& xml) {
    QXmlStreamReader r(QByteArray::fromStdString(xml));
    std::vector<std::string> out;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"string")
            out.push_back(r.readElementText().toStdString());
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

TEST(AgentPlist, RestartAgentLineByLine) {
    std::string work = "/home/ann & bob/自动重启";
    std::string text = core::restartAgentPlist(work + "/auto_restart_check.sh", work);
    std::string w = "/home/ann &amp; bob/自动重启";
    EXPECT_EQ(text,
              std::string(HEAD) +
                  "    <key>Label</key><string>com.mac.tockwell</string>\n"
                  "    <key>ProgramArguments</key><array><string>/bin/bash</string><string>" + w +
                  "/auto_restart_check.sh</string></array>\n"
                  "    <key>StartInterval</key><integer>21600</integer><key>RunAtLoad</key><false/>\n"
                  "    <key>StandardOutPath</key><string>" + w + "/launchd_stdout.log</string>\n"
                  "    <key>StandardErrorPath</key><string>" + w + "/launchd_stderr.log</string>\n"
                  "    <key>EnvironmentVariables</key><dict><key>PATH</key>\n"
                  "    <string>/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin:/opt/homebrew/bin</string></dict>\n"
                  "</dict></plist>");
    EXPECT_EQ(strings(text),
              (std::vector<std::string>{"com.mac.tockwell", "/bin/bash", work + "/auto_restart_check.sh",
                                        work + "/launchd_stdout.log", work + "/launchd_stderr.log",
                                        core::AGENT_SEARCH_PATH}));
}

TEST(AgentPlist, LoginAgentLineByLineWithAmpersandAndQuote) {
    std::string bundle = "/opt/Tom & Jerry's <apps>/TockwellHelper";
    std::string text = core::loginAgentPlist(bundle);
    EXPECT_EQ(text,
              std::string(HEAD) +
                  "    <key>Label</key><string>com.mac.tockwell.app</string>\n"
                  "    <key>ProgramArguments</key><array>\n"
                  "        <string>/usr/bin/open</string><string>-a</string>"
                  "<string>/opt/Tom &amp; Jerry&apos;s &lt;apps&gt;/TockwellHelper</string>\n"
                  "    </array>\n"
                  "    <key>RunAtLoad</key><true/>\n"
                  "    <key>LimitLoadToSessionType</key><string>Aqua</string>\n"
                  "</dict></plist>");
    EXPECT_EQ(strings(text),
              (std::vector<std::string>{"com.mac.tockwell.app", "/usr/bin/open", "-a", bundle, "Aqua"}));
}

TEST(PropertyList, EscapesReservedCharacters) {
    EXPECT_EQ(platform::plist::escapeXml(R"(a&b<c>d"e'f 中)"), "a&amp;b&lt;c&gt;d&quot;e&apos;f 中");
    EXPECT_EQ(platform::plist::joinLines({"a", "b"}), "a\nb");
    EXPECT_EQ(platform::plist::joinLines({}), "");
}

TEST(PropertyList, DictionaryRoundTrip) {
    platform::plist::Dictionary d{{"b", int64_t{-7}}, {"a", std::string("x & <y>")},
                                  {"c", true}, {"d", 0.5}};
    std::string text = platform::plist::writeDictionary(d);
    EXPECT_EQ(platform::plist::parseDictionary(text), d);
    EXPECT_EQ(platform::plist::parseDictionary("not xml"), std::nullopt);
    EXPECT_EQ(platform::plist::parseDictionary("<plist><array/></plist>"), std::nullopt);
    // Values that are not plain are skipped, the rest kept.
    auto mixed = platform::plist::parseDictionary(
        "<plist version=\"1.0\"><dict><key>n</key><dict><key>x</key><integer>1</integer></dict>"
        "<key>k</key><integer>3</integer><key>l</key><array><string>s</string></array></dict></plist>");
    ASSERT_TRUE(mixed);
    EXPECT_EQ(*mixed, (platform::plist::Dictionary{{"k", int64_t{3}}}));
}

TEST(Defaults, InstallAgentWritesTheDomainForTheCheckScript) {
    core::PopoverController controller;
    controller.runCommandLine = [](const std::string&) {};
    controller.state.restartIntervalDays = 7;
    controller.state.accentColorHex = "#FF9500";
    controller.installAgent();
    std::string path = testenv::home() + "/Library/Preferences/com.mac.tockwell.plist";
    EXPECT_EQ(files::read(path).value_or(""),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\">\n"
              "<dict>\n"
              "\t<key>accentColor</key>\n"
              "\t<string>#FF9500</string>\n"
              "\t<key>intervalDays</key>\n"
              "\t<integer>7</integer>\n"
              "</dict>\n"
              "</plist>\n");
}

TEST(Defaults, KeepsOtherKeysAndReadsBack) {
    auto d = platform::UserDefaults::open("com.mac.tockwell");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->path(), testenv::home() + "/Library/Preferences/com.mac.tockwell.plist");
    EXPECT_EQ(d->integer("intervalDays"), std::nullopt);
    EXPECT_TRUE(d->setString("other", "kept"));
    EXPECT_TRUE(d->setInteger("intervalDays", 30));
    EXPECT_TRUE(d->setInteger("intervalDays", 5));  // replaced, not repeated
    EXPECT_TRUE(d->setString("accentColor", "#A&B"));
    auto again = platform::UserDefaults::open("com.mac.tockwell");
    EXPECT_EQ(again->integer("intervalDays"), 5);
    EXPECT_EQ(again->string("accentColor"), "#A&B");
    EXPECT_EQ(again->string("other"), "kept");
    EXPECT_EQ(again->string("intervalDays"), std::nullopt);  // wrong type
    EXPECT_TRUE(again->remove("other"));
    EXPECT_EQ(d->string("other"), std::nullopt);

    // A damaged file is replaced by a good one on the next write.
    ASSERT_TRUE(files::writeAtomic(d->path(), "garbage"));
    EXPECT_EQ(d->integer("intervalDays"), std::nullopt);
    EXPECT_TRUE(d->setInteger("intervalDays", 9));
    EXPECT_EQ(d->integer("intervalDays"), 9);

    for (std::string bad : {"", ".", "..", "a/b"})
        EXPECT_FALSE(platform::UserDefaults::open(bad)) << bad;
}

}  // namespace
