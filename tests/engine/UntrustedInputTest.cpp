// Bounded readers for outside input: nesting depth, UTF-8, files that are not files.
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/UntrustedInput.h"

using namespace rw::untrusted;

namespace {

// Puts all the opening brackets before all the closing ones, so Nested(3) is "[[[]]]" and the
// depth equals the argument. With braces the result is no valid JSON beyond depth 1, which the
// depth scan does not mind.
std::string Nested(int depth, char open = '[', char close = ']') {
    return std::string(static_cast<size_t>(depth), open) + std::string(static_cast<size_t>(depth), close);
}

TEST(UntrustedJson, DepthLimitIsExactAndIgnoresBracketsInStrings) {
    EXPECT_TRUE(JsonDepthWithin(Nested(kMaxJsonDepth)));
    EXPECT_FALSE(JsonDepthWithin(Nested(kMaxJsonDepth + 1)));
    EXPECT_TRUE(JsonDepthWithin(R"({"a":"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"[[[[[["})"));
    // The second backslash is itself escaped, so the quote after it closes the string and the
    // inner array counts, making exactly 2 levels. Taking that quote as escaped would misjudge
    // what is inside a string.
    EXPECT_TRUE(JsonDepthWithin(R"(["\\", ["x"]])", 2));
    EXPECT_FALSE(JsonDepthWithin(R"(["\\", [[]]])", 2));  // an escaped backslash ends the escape
}

TEST(UntrustedJson, HostileTextsAreDiscardedWithAReason) {
    // Nested braces are not valid JSON either, yet the expected reason is the depth, so the depth
    // scan has to come before parsing. The third case is 41 levels deep, which needs a limit below
    // that. Malformed UTF-8 counts as invalid JSON.
    struct Case {
        std::string text;
        const char* why;
    } cases[] = {
        {Nested(100000), "nested too deeply"},
        {Nested(50000, '{', '}'), "nested too deeply"},
        {"{\"a\":" + Nested(40) + "}", "nested too deeply"},
        {"", "empty"},
        {"{\"a\":1", "not valid JSON"},
        {"[\"\xff\xfe\"]", "not valid JSON"},
        {"{\"\xc0\xaf\":1}", "not valid JSON"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_TRUE(ParseJson(c.text, &why).is_discarded()) << c.text.substr(0, 40);
        EXPECT_EQ(why, c.why);
        EXPECT_TRUE(ParseOrderedJson(c.text, &why).is_discarded());
    }
    // Starts with old text to show that a successful parse clears the reason.
    std::string why = "stale";
    auto ok = ParseOrderedJson(R"({"b":1,"a":["é"]})", &why);
    ASSERT_FALSE(ok.is_discarded());
    // Keys stay in the order of the text; a reader that sorts them would give "a" first.
    EXPECT_EQ(ok.begin().key(), "b");
    EXPECT_TRUE(why.empty());
}

TEST(UntrustedUtf8, ValidatesAndReplaces) {
    // Each offending byte gets its own replacement character, so a surrogate's three bytes become
    // three and a sequence cut off after two bytes becomes two. Valid text must come back
    // unchanged.
    struct Case {
        std::string text;
        bool valid;
        std::string replaced;
    } cases[] = {
        {"plain", true, "plain"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", true, "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"a\xffz", false, "a\xEF\xBF\xBDz"},
        {"\xc0\xaf", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},              // overlong '/'
        {"\xed\xa0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xf4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
        {"cut \xe2\x82", false, "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsUtf8(c.text), c.valid) << c.text;
        EXPECT_EQ(ToValidUtf8(c.text), c.replaced) << c.text;
        EXPECT_TRUE(IsUtf8(ToValidUtf8(c.text)));
    }
    // The path is put in quotes as well as repaired.
    EXPECT_EQ(PathForLog(std::filesystem::path("/tmp/a\xff")), "'/tmp/a\xEF\xBF\xBD'");
}

TEST(UntrustedUtf8, TheLogOnlyEverCarriesUtf8) {
    rw::MemoryLogSink sink;
    rw::Log::SetConsoleEnabled(false);
    rw::Log::Warning("driver said: bad\xff\xfe name");
    // Switched back on before the assertion, which would otherwise leave the test early with the
    // console still silent.
    rw::Log::SetConsoleEnabled(true);
    ASSERT_EQ(sink.Records().size(), 1u);
    EXPECT_EQ(sink.Records()[0].text, "driver said: bad\xEF\xBF\xBD\xEF\xBF\xBD name");
}

class UntrustedFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The random suffix gives each test its own directory, so runs at the same time do not
        // meet.
        dir = std::filesystem::temp_directory_path() / ("rw-untrusted-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(UntrustedFile, OnlyRegularFilesWithinTheLimitAreRead) {
    // The temporary stream is closed at the end of the statement, so the content is on disk before
    // it is read.
    std::ofstream(dir / "ok.json") << "{}";
    std::ofstream(dir / "big.json") << std::string(100, 'x');
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);  // no writer: a blocking open would hang
    std::filesystem::create_directories(dir / "folder");
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = (dir / "sock").string();
    // sun_path is a small fixed array. The length must be strictly less, so that the copy fits and
    // a zero from the cleared struct still ends it.
    ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
    std::copy(sockPath.begin(), sockPath.end(), addr.sun_path);
    // Binding is what creates the socket's entry in the directory.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    // The big file's 100 bytes exceed the limit of 64 used below. /dev/zero would never reach an
    // end, so it must be refused by its type. A path that goes through a regular file counts as
    // missing.
    struct Case {
        std::filesystem::path path;
        FileStatus status;
    } cases[] = {
        {dir / "ok.json", FileStatus::Ok},        {dir / "big.json", FileStatus::TooLarge},
        {dir / "pipe", FileStatus::NotRegular},   {dir / "folder", FileStatus::NotRegular},
        {dir / "sock", FileStatus::NotRegular},   {"/dev/zero", FileStatus::NotRegular},
        {dir / "none", FileStatus::Missing},      {dir / "ok.json" / "x", FileStatus::Missing},
    };
    for (const auto& c : cases) {
        auto r = ReadRegularFile(c.path, 64);
        EXPECT_EQ(r.status, c.status) << c.path << " " << r.what;
        // A refused file gives no partial text, but does give a description of the cause.
        if (c.status != FileStatus::Ok) {
            EXPECT_TRUE(r.text.empty());
            EXPECT_FALSE(r.what.empty());
        }
    }
    EXPECT_EQ(ReadRegularFile(dir / "ok.json", 64).text, "{}");
    EXPECT_EQ(ReadRegularFile(dir / "pipe", 64).what, "a named pipe");
    EXPECT_EQ(ReadRegularFile(dir / "folder", 64).what, "a directory");
    EXPECT_EQ(ReadRegularFile(dir / "sock", 64).what, "a socket");
    ::close(sock);
}

} // namespace
