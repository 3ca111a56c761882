// Refreshing the feed against a real HTTP server on the loopback, started by each test.
#include "app/refresh.h"
#include "city/feed_address.h"
#include "city/feed_download.h"
#include "base/program_identity.h"
#include "city/city_state.h"
#include "city/panel_words.h"
#include "clock/wall_clock.h"

#include "feed_server.h"
#include "hostile_feeds.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// An outcome as these tests compare it: its result, with the HTTP status or the server's code it
// carries; "" for Done. Its words are the panel's (refreshOutcomeText), pinned where they are tested.
std::string said(const RefreshOutcome& outcome) {
    static const char* const kNames[] = {
        "Done",         "BadAddress",  "AddressNotAFile", "NoKey",          "UnreadableKey",  "UnreadableAppKey",
        "FolderMissing", "FolderReadOnly", "FolderUnwritable", "Unreachable", "TimedOut",      "TooLarge",
        "NetworkError", "Certificate", "Interrupted",     "TooManyRequests", "Unavailable",   "HttpError",
        "EmptyAnswer",  "Unexpected",  "Entities",        "ServerError",    "HelperFailed"};
    static_assert(std::size(kNames) == static_cast<std::size_t>(RefreshResult::HelperFailed) + 1);
    if (outcome.result == RefreshResult::Done) {
        return "";
    }
    std::string text = kNames[static_cast<std::size_t>(outcome.result)];
    if (outcome.result == RefreshResult::HttpError) {
        text += " " + std::to_string(outcome.httpStatus);
    } else if (outcome.result == RefreshResult::ServerError) {
        text += " " + outcome.serverCode;
    }
    return text;
}
std::string said(RefreshResult result) {
    RefreshOutcome outcome;
    outcome.result = result;
    return said(outcome);
}

// The player's words for an outcome, as the panel shows them.
std::string words(const RefreshOutcome& outcome, const std::string& keyShown = kApiKeyFile) {
    return refreshOutcomeText(outcome, keyShown);
}
std::string words(RefreshResult result, const std::string& keyShown = kApiKeyFile) {
    RefreshOutcome outcome;
    outcome.result = result;
    return refreshOutcomeText(outcome, keyShown);
}

// A pressed refresh as the loop takes its outcome back, where the panel reads it.
void refreshCityFeed(CityState& city, const DownloadLimits& limits = DownloadLimits{}) {
    city.lastRefresh.outcome = fetchCityFeed(city.paths, city.feedBaseAddress, limits);
}

RefreshResult lastResult(const CityState& city) {
    return city.lastRefresh.outcome.result;
}

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A port on the loopback that nothing listens on.
int closedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

const char* const kPreviousFeed =
    "<?xml version=\"1.0\"?>\n<hordes><data><city city=\"Hier\" water=\"1\"/></data></hordes>\n";

class FeedDownloadTest : public ::testing::Test {
protected:
    ScopedWorkDir workDir;
    fs::path townFixture = workDir.previous / "tests/fixtures/city/town.xml";
    FeedServer server{workDir.previous, workDir.dir / "server", townFixture};
    CityState city;

    void SetUp() override {
        ASSERT_NE(server.port, 0) << "the feed server did not start (is python3 there?)";
        city.feedBaseAddress = original();
    }
    // An address as the clock has it from the address file.
    static std::string readBack(const std::string& address) {
        writeFile(kFeedAddressFile, address + "\n");
        return readFeedBaseAddress(kFeedAddressFile);
    }
    // The test server as one of the original game's format.
    std::string original() const { return server.address() + "/xml"; }
    void withKey(const std::string& key) const { writeFile(kApiKeyFile, key); }
    void withPreviousFeed() const { writeFile(kCityFeedFile, kPreviousFeed); }
    fs::path fixture(const std::string& name) const { return workDir.previous / "tests/fixtures/city" / name; }
    std::string fetch() const { return said(fetchCityFeed(FeedPaths{}, original())); }
    bool onlyTheFeedIsInData() const {
        for (const auto& entry : fs::directory_iterator("data")) {
            const std::string name = entry.path().filename().string();
            if (name != "city_fr.xml" && name != "apikey_fr.txt" && name != "appkey.txt" &&
                name != "feed_address.txt") {
                ADD_FAILURE() << "left in data/: " << name;
                return false;
            }
        }
        return true;
    }
};

TEST_F(FeedDownloadTest, OneGetWithTheEscapedKeyReplacesTheFeed) {
    withKey("ab c/é\nsecond line\n");
    withPreviousFeed();
    refreshCityFeed(city);
    EXPECT_EQ(server.requests(), std::vector<std::string>{"GET /xml/?k=ab%20c%2F%C3%A9 HTTP/1.1"});
    EXPECT_EQ(fileBytes(kCityFeedFile), fileBytes(townFixture));
    EXPECT_EQ(lastResult(city), RefreshResult::Done);
    EXPECT_TRUE(onlyTheFeedIsInData());
}

// Each kind of address as its server expects to be asked: MyHordes' XML API with the key, French
// and the application key only when there is one; the original format's "/xml/?k=".
TEST_F(FeedDownloadTest, EachKindOfAddressIsAskedAsItsServerExpects) {
    const fs::path myHordesTown = workDir.previous / "tests/fixtures/myhordes/town_day5.xml";
    struct Case {
        std::string address;
        const char* appKeyFile;  // nullptr: no appkey.txt
        std::string request;
        std::string language;  // the Accept-Language header, "" when none
    };
    const std::string myHordes = "GET /api/x/v2/xml/town?userkey=ab%20c%2F%C3%A9&lang=fr";
    const Case cases[] = {
        {server.address(), nullptr, myHordes + " HTTP/1.1", "fr"},
        {server.address() + "/", nullptr, myHordes + " HTTP/1.1", "fr"},
        {server.address(), "", myHordes + " HTTP/1.1", "fr"},
        {server.address(), " \n", myHordes + " HTTP/1.1", "fr"},
        {server.address(), "app clé&x=1\nautre\n", myHordes + "&appkey=app%20cl%C3%A9%26x%3D1 HTTP/1.1", "fr"},
        // The original format knows nothing of application keys.
        {server.address() + "/xml", "appli\n", "GET /xml/?k=ab%20c%2F%C3%A9 HTTP/1.1", ""},
        {server.address() + "/xml/", nullptr, "GET /xml/?k=ab%20c%2F%C3%A9 HTTP/1.1", ""},
    };
    withKey("ab c/é\n");
    server.answer("ok", myHordesTown);
    std::size_t requests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address + (c.appKeyFile != nullptr ? std::string(" appkey ") + c.appKeyFile : ""));
        fs::remove(kAppKeyFile);
        if (c.appKeyFile != nullptr) {
            writeFile(kAppKeyFile, c.appKeyFile);
        }
        withPreviousFeed();
        EXPECT_EQ(said(fetchCityFeed(FeedPaths{}, readBack(c.address))), "");
        ASSERT_EQ(server.requests().size(), ++requests);
        EXPECT_EQ(server.requests().back(), c.request);
        EXPECT_EQ(server.requestHeaders("Accept-Language").back(), c.language);
        EXPECT_EQ(fileBytes(kCityFeedFile), fileBytes(myHordesTown));
    }

    // An application key file that cannot be read stops the refresh before anything is sent.
    fs::remove(kAppKeyFile);
    fs::create_directory(kAppKeyFile);
    EXPECT_EQ(said(fetchCityFeed(FeedPaths{}, server.address())), "UnreadableAppKey");
    EXPECT_EQ(server.requests().size(), requests);
}

// What an answer says of the server's limits: a refusal (rate_limit_reached, 429, 503) and when to
// ask again, in seconds, as an HTTP date or as MyHordes' Unix timestamp; the requests left.
TEST_F(FeedDownloadTest, TheServersLimitsAreRead) {
    writeFile("rate_limit.xml", "<?xml version=\"1.0\"?>\n<hordes><headers/><error code=\"rate_limit_reached\"/>"
                                "<status open=\"1\" msg=\"\"/></hordes>");
    const fs::path rateLimit = workDir.dir / "rate_limit.xml";
    const fs::path town = workDir.previous / "tests/fixtures/myhordes/town_day5.xml";
    struct Case {
        std::string mode;
        fs::path body;
        std::vector<std::string> headers;
        std::string failure;
        bool refused;
        long retryAfterSeconds;
        time_t retryAt;
        long remaining;
    };
    const Case cases[] = {
        {"429", {}, {"Retry-After: 120"}, "TooManyRequests", true, 120, 0, -1},
        {"429", {}, {}, "TooManyRequests", true, -1, 0, -1},
        {"503", {}, {"Retry-After: Wed, 21 Oct 2026 07:28:00 GMT"}, "Unavailable", true, -1, 1792567680, -1},
        {"503", {}, {"Retry-After: bientôt"}, "Unavailable", true, -1, 0, -1},
        {"ok", rateLimit, {"X-RateLimit-Retry-After: 1792567680", "X-RateLimit-Remaining: 0", "X-RateLimit-Limit: 60"},
         "TooManyRequests", true, -1, 1792567680, 0},
        {"ok", town, {"X-RateLimit-Remaining: 3", "X-RateLimit-Limit: 60", "X-RateLimit-Retry-After: 1792567680"},
         "", false, -1, 1792567680, 3},
        {"ok", town, {"X-RateLimit-Remaining: beaucoup"}, "", false, -1, 0, -1},
    };
    withKey("cle\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode + " " + c.body.filename().string() + " " + (c.headers.empty() ? "" : c.headers[0]));
        fs::remove(kCityFeedFile);
        server.answer(c.mode, c.body, c.headers);
        const RefreshOutcome outcome = fetchCityFeed(FeedPaths{}, server.address());
        EXPECT_EQ(said(outcome), c.failure);
        EXPECT_EQ(outcome.limits.refused, c.refused);
        EXPECT_EQ(outcome.limits.retryAfterSeconds, c.retryAfterSeconds);
        EXPECT_EQ(outcome.limits.retryAt, c.retryAt);
        EXPECT_EQ(outcome.limits.remaining, c.remaining);
        EXPECT_EQ(outcome.limits.windowSeconds, 3600);
        // A refusal says nothing of the town: not even an empty file takes it in.
        EXPECT_EQ(fs::exists(kCityFeedFile), !c.refused);
    }
    // With an application key, the server's window is twice as long.
    writeFile(kAppKeyFile, "appli\n");
    server.answer("ok", town, {"X-RateLimit-Remaining: 3"});
    EXPECT_EQ(fetchCityFeed(FeedPaths{}, server.address()).limits.windowSeconds, 7200);
}

TEST_F(FeedDownloadTest, AMissingKeyFileIsCreatedForItsOwnerAlone) {
    withPreviousFeed();
    refreshCityFeed(city);
    EXPECT_TRUE(server.requests().empty()) << "no key, no request";
    ASSERT_TRUE(fs::exists(kApiKeyFile));
    EXPECT_EQ(fs::file_size(kApiKeyFile), 0u);
    struct stat info {};
    ASSERT_EQ(stat(kApiKeyFile, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(lastResult(city), RefreshResult::NoKey);
    EXPECT_EQ(fileBytes(kCityFeedFile), kPreviousFeed);
}

TEST_F(FeedDownloadTest, AFailedDownloadKeepsThePreviousFeedWhole) {
    struct Case {
        std::string mode;
        RefreshResult result;
        long httpStatus;
    };
    const Case cases[] = {
        {"500", RefreshResult::HttpError, 500},
        {"404", RefreshResult::HttpError, 404},
        {"503", RefreshResult::Unavailable, 0},
        {"huge", RefreshResult::TooLarge, 0},
        {"huge-unsized", RefreshResult::TooLarge, 0},
        {"partial", RefreshResult::NetworkError, 0},
        {"hang", RefreshResult::TimedOut, 0},
    };
    DownloadLimits quick;
    quick.totalTimeoutMs = 1500;
    withKey("cle-secrete-42\n");
    withPreviousFeed();
    unsigned attempts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        server.answer(c.mode);
        const auto started = Clock::now();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        refreshCityFeed(city, quick);
        const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        ++attempts;
        EXPECT_EQ(said.find("cle-secrete"), std::string::npos) << "the key is never told: " << said;
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
        EXPECT_EQ(lastResult(city), c.result);
        EXPECT_EQ(city.lastRefresh.outcome.httpStatus, c.httpStatus);
        EXPECT_EQ(fileBytes(kCityFeedFile), kPreviousFeed);
        EXPECT_EQ(server.requests().size(), attempts);
        EXPECT_TRUE(onlyTheFeedIsInData());
    }

    server.answer("ok");
    refreshCityFeed(city, quick);
    EXPECT_EQ(lastResult(city), RefreshResult::Done) << "a good refresh forgets the last failure";
    EXPECT_EQ(fileBytes(kCityFeedFile), fileBytes(townFixture));
}

TEST_F(FeedDownloadTest, ABodyMayReachTheLimitButNotPassIt) {
    withKey("cle\n");
    const long size = static_cast<long>(fs::file_size(townFixture));
    for (const char* mode : {"ok", "ok-unsized"}) {
        SCOPED_TRACE(mode);
        server.answer(mode);
        withPreviousFeed();
        DownloadLimits limits;
        limits.maxBytes = size - 1;
        refreshCityFeed(city, limits);
        EXPECT_EQ(lastResult(city), RefreshResult::TooLarge);
        EXPECT_EQ(fileBytes(kCityFeedFile), kPreviousFeed);

        limits.maxBytes = size;
        refreshCityFeed(city, limits);
        EXPECT_EQ(lastResult(city), RefreshResult::Done);
        EXPECT_EQ(fileBytes(kCityFeedFile), fileBytes(townFixture));
    }
}

TEST_F(FeedDownloadTest, AServerThatIsNotThereIsUnreachable) {
    withKey("cle\n");
    withPreviousFeed();
    city.feedBaseAddress = "http://127.0.0.1:" + std::to_string(closedPort());
    refreshCityFeed(city);
    EXPECT_EQ(lastResult(city), RefreshResult::Unreachable);
    EXPECT_EQ(fileBytes(kCityFeedFile), kPreviousFeed);
}

TEST_F(FeedDownloadTest, OnlyTheWebIsFetched) {
    withKey("cle\n");
    withPreviousFeed();
    writeFile("data/elsewhere.xml", "<hordes/>");
    city.feedBaseAddress = "file://" + (workDir.dir / "data/elsewhere.xml").string() + "#";
    refreshCityFeed(city);
    EXPECT_EQ(lastResult(city), RefreshResult::BadAddress);
    EXPECT_EQ(fileBytes(kCityFeedFile), kPreviousFeed);
}

TEST_F(FeedDownloadTest, AMissingDataFolderIsAFailureNotACrash) {
    fs::remove_all("data");
    refreshCityFeed(city);
    EXPECT_EQ(lastResult(city), RefreshResult::FolderMissing);
    EXPECT_TRUE(server.requests().empty()) << "nothing is fetched that could not be kept";
    EXPECT_FALSE(fs::exists("data"));
}

TEST_F(FeedDownloadTest, AFeedThatCannotBeReplacedIsAFailure) {
    withKey("cle\n");
    fs::create_directory(kCityFeedFile);
    refreshCityFeed(city);
    EXPECT_EQ(lastResult(city), RefreshResult::FolderUnwritable);
    EXPECT_TRUE(fs::is_directory(kCityFeedFile));
    EXPECT_FALSE(temporaryLeftBeside(kCityFeedFile));
}

// The temporary file takes a name of its own: a link left where an older clock kept its temporary
// is never written through.
TEST_F(FeedDownloadTest, AStaleTemporaryIsNotFollowed) {
    withKey("cle\n");
    writeFile("victim.txt", "intact");
    fs::create_symlink(workDir.dir / "victim.txt", "data/city_fr.xml.tmp");
    refreshCityFeed(city);
    EXPECT_EQ(lastResult(city), RefreshResult::Done);
    EXPECT_EQ(fileBytes("victim.txt"), "intact");
    EXPECT_EQ(fileBytes(kCityFeedFile), fileBytes(townFixture));
    fs::remove("data/city_fr.xml.tmp");
    EXPECT_TRUE(onlyTheFeedIsInData());
}

TEST_F(FeedDownloadTest, EachClickIsOneDownloadAndOneSound) {
    withKey("cle\n");
    refreshCityFeed(city);
    server.answer("500");
    refreshCityFeed(city);
    EXPECT_EQ(server.requests(),
              (std::vector<std::string>{"GET /xml/?k=cle HTTP/1.1", "GET /xml/?k=cle HTTP/1.1"}));
    EXPECT_EQ(fileBytes(kCityFeedFile), fileBytes(townFixture));
}

// The clock as a player runs it against a server that asks it to wait: no request at all before the
// time the server gave, and the panel says until when, at every press.
TEST_F(FeedDownloadTest, NoRequestBeforeTheTimeTheServerGave) {
    struct Case {
        std::string mode;
        std::vector<std::string> headers;
        long pause;  // seconds after the answer
        RefreshResult result;
    };
    const time_t start = onAPlainDay(14, 10, 5);
    const Case cases[] = {
        {"429", {"Retry-After: 120"}, 120, RefreshResult::TooManyRequests},
        {"503", {}, 600, RefreshResult::Unavailable},
        // MyHordes' own: an answer of 200 with its code, and the instant as a Unix timestamp.
        {"ok", {"X-RateLimit-Retry-After: " + std::to_string(start + 3000), "X-RateLimit-Remaining: 0"}, 3000,
         RefreshResult::TooManyRequests},
        // A day at most, however far the server's date is.
        {"503", {"Retry-After: Fri, 01 Jan 2027 00:00:00 GMT"}, 86400, RefreshResult::Unavailable},
    };
    writeFile("rate_limit.xml", "<?xml version=\"1.0\"?>\n<hordes><error code=\"rate_limit_reached\"/></hordes>");
    withKey("cle\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode + " " + (c.headers.empty() ? "" : c.headers[0]));
        withPreviousFeed();
        server.answer(c.mode, c.mode == "ok" ? workDir.dir / "rate_limit.xml" : fs::path(), c.headers);
        const std::size_t before = server.requests().size();
        fs::remove(kRequestLogFile);  // each case a player who asked nothing in the last hour
        auto state = startHeadless(start);
        serveFeedFrom(*state, server.address());
        showPanel(*state, PanelMode::City);
        ASSERT_TRUE(awaitFeedReading(*state));
        runTick(*state);
        clickAt(*state, 600, 300);
        ASSERT_TRUE(awaitRefresh(*state));
        ASSERT_EQ(server.requests().size(), before + 1);
        EXPECT_EQ(lastResult(state->city), c.result);
        EXPECT_EQ(state->city.lastRefresh.pausedUntil, std::optional<time_t>(start + c.pause));
        EXPECT_EQ(fileBytes(kCityFeedFile), kPreviousFeed);

        server.answer("ok");
        // Presses and Ticks all through the pause: nothing reaches the server.
        for (long at = 15; at < c.pause; at += std::max<long>(15, c.pause / 40)) {
            stepTestClock(state->clock, (start + at - clockNow(state->clock)) * int64_t{1000});
            clickAt(*state, 600, 300);
            EXPECT_EQ(state->city.heldRequest.decision.verdict, RequestVerdict::ServerPause) << at << " s after the answer";
            EXPECT_EQ(state->city.heldRequest.decision.possibleAt, start + c.pause) << at << " s after the answer";
            runTick(*state);
            EXPECT_FALSE(state->city.refreshing) << at << " s after the answer";
        }
        EXPECT_EQ(server.requests().size(), before + 1);
        // Once it is over, a press is heard again.
        stepTestClock(state->clock, (start + c.pause + 1 - clockNow(state->clock)) * int64_t{1000});
        runTick(*state);
        clickAt(*state, 600, 300);
        EXPECT_TRUE(state->city.refreshing);
        ASSERT_TRUE(awaitRefresh(*state));
        EXPECT_EQ(server.requests().size(), before + 2);
        EXPECT_EQ(lastResult(state->city), RefreshResult::Done);
        shutDown(*state);
    }
}

// pseudo.txt names the player in the game: its first line, trimmed, as an editor may have saved it.
TEST(PlayerNameTest, TheFirstLineOfPseudoTxt) {
    ScopedWorkDir workDir;
    EXPECT_EQ(readPlayerName(kPseudoFile), "") << "no file";
    struct Case {
        std::string file;
        std::string name;
    };
    const Case cases[] = {
        {"Chloé\n", "Chloé"},
        {"  Chloé \r\nGaspard\n", "Chloé"},
        {"\xEF\xBB\xBF" "Chloé\r\n", "Chloé"},
        {"\nChloé\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        writeFile(kPseudoFile, c.file);
        EXPECT_EQ(readPlayerName(kPseudoFile), c.name) << c.file;
    }
    fs::remove(kPseudoFile);
    ASSERT_EQ(mkfifo(kPseudoFile, 0600), 0);
    std::string name = "not read";
    EXPECT_TRUE(endsWithoutAWriter(kPseudoFile, [&] { name = readPlayerName(kPseudoFile); }));
    EXPECT_EQ(name, "");
}

// The clock reads pseudo.txt with the town: without an owner in the feed, the player's line comes
// from it.
TEST(PlayerNameTest, TheClockFindsThePlayerByName) {
    ScopedWorkDir workDir;
    std::string town = fileBytes(workDir.previous / "tests/fixtures/myhordes/town_day5.xml");
    town.erase(town.find("<owner>"), town.find("</owner>") + 8 - town.find("<owner>"));
    writeFile(kCityFeedFile, town);
    for (const auto& [name, place] : {std::pair<const char*, OwnerPlace>{nullptr, OwnerPlace::Unknown},
                                      std::pair<const char*, OwnerPlace>{"Gaspard\n", OwnerPlace::Outside},
                                      std::pair<const char*, OwnerPlace>{"Bastien\n", OwnerPlace::InTown}}) {
        if (name != nullptr) {
            writeFile(kPseudoFile, name);
        }
        auto state = startHeadless(onAPlainDay(14, 0, 0));
        ASSERT_TRUE(awaitFeedReading(*state));
        EXPECT_EQ(state->city.town.ownerPlace, place) << (name ? name : "no pseudo.txt");
        shutDown(*state);
    }
}

TEST(ApiKeyTest, TheKeyIsTheTrimmedFirstLineAtMostThirtyTwoLong) {
    ScopedWorkDir workDir;
    const std::string thirtyTwo = "0123456789abcdef0123456789ABCDEF";
    struct Case {
        std::string file;
        std::string key;
    };
    const Case cases[] = {
        {"", ""},
        {"\n", ""},
        {" \t \r\nabc\n", ""},
        {"abc", "abc"},
        {"  abc \t\r\nxyz", "abc"},
        {thirtyTwo + "\n", thirtyTwo},
        {thirtyTwo + "XYZ\n", thirtyTwo},
        {"   " + thirtyTwo + "   \n", thirtyTwo},
        {"abc def\n", "abc def"},
        {"0123456789abcdef0123456789ABCDE Z", "0123456789abcdef0123456789ABCDE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeFile(kApiKeyFile, c.file);
        const ApiKey read = readApiKey(kApiKeyFile);
        EXPECT_EQ(read.key, c.key);
        EXPECT_EQ(said(read.failure), c.key.empty() ? "NoKey" : "");
        EXPECT_EQ(fileBytes(kApiKeyFile), c.file) << "the key file is only read";
    }
}

TEST(FeedAddressTest, TheAddressFileNamesAnotherServer) {
    ScopedWorkDir workDir;
    EXPECT_EQ(readFeedBaseAddress(kFeedAddressFile), "https://myhordes.eu");
    struct Case {
        std::string file;
        std::string address;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080\n", "http://127.0.0.1:8080"},
        {"  http://127.0.0.1:8080/ \r\nhttp://ailleurs\n", "http://127.0.0.1:8080"},
        {"https://miroir.example/hordes", "https://miroir.example/hordes"},
        {"https://www.hordes.fr/xml/\n", "https://www.hordes.fr/xml"},
        {"\nhttp://ailleurs\n", "https://myhordes.eu"},
        {"", "https://myhordes.eu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeFile(kFeedAddressFile, c.file);
        EXPECT_EQ(readFeedBaseAddress(kFeedAddressFile), c.address);
    }

    // Read at start-up: a FIFO there must not keep the window from ever being painted.
    fs::remove(kFeedAddressFile);
    ASSERT_EQ(mkfifo(kFeedAddressFile, 0600), 0);
    std::string address;
    EXPECT_TRUE(endsWithoutAWriter(kFeedAddressFile, [&] { address = readFeedBaseAddress(kFeedAddressFile); }));
    EXPECT_EQ(address, "https://myhordes.eu");
}

// A folder or a FIFO as the address file names no server, yet the player meant one: a refresh,
// pressed or asked by the panel's opening, fails naming the file, and neither the default server nor any is asked.
TEST_F(FeedDownloadTest, AnAddressFileThatIsNoFileFailsTheRefreshNamingIt) {
    const std::vector<std::pair<const char*, std::function<void()>>> kinds = {
        {"a folder", [] { fs::create_directory(kFeedAddressFile); }},
        {"a FIFO", [] { ASSERT_EQ(mkfifo(kFeedAddressFile, 0600), 0); }},
    };
    withKey("cle\n");
    for (const auto& [what, make] : kinds) {
        SCOPED_TRACE(what);
        fs::remove_all(kFeedAddressFile);
        make();
        auto state = startHeadless(onAPlainDay(14, 0, 0));
        showPanel(*state, PanelMode::City);
        notePanelOpening(*state);
        // No feed yet: once the start-up's reading says so, the panel's opening asks for the town.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        runTick(*state);
        while (lastResult(state->city) == RefreshResult::Done && std::chrono::steady_clock::now() < deadline) {
            waitForWake(*state, 100);
            drainWorkerWake(*state->city.worker);
            runTick(*state);
        }
        EXPECT_FALSE(state->city.refreshing);
        EXPECT_EQ(lastResult(state->city), RefreshResult::AddressNotAFile);
        state->city.lastRefresh = {};
        stepTestClock(state->clock, 15000);  // past the spacing of presses
        runTick(*state);
        clickAt(*state, 600, 300);
        EXPECT_FALSE(state->city.refreshing);
        EXPECT_EQ(lastResult(state->city), RefreshResult::AddressNotAFile);
        shutDown(*state);
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(FeedDownloadTest, OnlyAFeedInAnAnswerOfTwoHundredSomethingReplacesTheFile) {
    withKey("cle\n");
    writeFile("not_xml.txt", "Service Unavailable\n");
    const fs::path notXml = workDir.dir / "not_xml.txt";
    const fs::path town = fixture("town.xml");
    struct Case {
        std::string mode;
        fs::path body;
        std::string reason;
    };
    const Case cases[] = {
        // A game server's error page: well-formed, status 200, and no feed.
        {"ok", fixture("server_error_page.xml"), "Unexpected"},
        {"ok", notXml, "Unexpected"},
        {"200", {}, "Unexpected"},
        {"gzip", town, "Unexpected"},
        {"empty", {}, "EmptyAnswer"},
        {"204", {}, "EmptyAnswer"},
        // The feed itself as the body of an answer that is not a success, and no redirect followed.
        {"301", town, "HttpError 301"},
        {"302", town, "HttpError 302"},
        {"307", town, "HttpError 307"},
        {"304", {}, "HttpError 304"},
        {"404", town, "HttpError 404"},
        {"503", town, "Unavailable"},
    };
    withPreviousFeed();
    std::size_t requests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode + " " + c.body.filename().string());
        server.answer(c.mode, c.body);
        EXPECT_EQ(fetch(), c.reason);
        EXPECT_EQ(server.requests().size(), ++requests);
        EXPECT_EQ(fileBytes(kCityFeedFile), kPreviousFeed);
        EXPECT_TRUE(onlyTheFeedIsInData());
    }
    // The same town, sent as a feed should be, replaces the file.
    server.answer("ok", town);
    EXPECT_EQ(fetch(), "");
    EXPECT_EQ(fileBytes(kCityFeedFile), fileBytes(town));
}

TEST_F(FeedDownloadTest, AnErrorCodeReplacesATownOnlyWhenThePlayerLeftIt) {
    withKey("cle\n");
    struct Case {
        std::string previous;  // a fixture, or empty for no file at all
        std::string served;
        std::string reason;  // empty: the served feed replaces the previous one
    };
    const Case cases[] = {
        {"town.xml", "horde_attacking.xml", "ServerError horde_attacking"},
        {"latin1.xml", "horde_attacking.xml", "ServerError horde_attacking"},
        {"town.xml", "invalid_keys.xml", "ServerError invalid_keys"},
        {"town.xml", "only_available_to_secure_request.xml",
         "ServerError only_available_to_secure_request"},
        {"town.xml", "not_in_game.xml", ""},
        // No town to keep: the error is the best the file can hold.
        {"not_in_game.xml", "horde_attacking.xml", ""},
        {"invalid_keys.xml", "horde_attacking.xml", ""},
        {"server_error_page.xml", "invalid_keys.xml", ""},
        {"", "invalid_keys.xml", ""},
        {"horde_attacking.xml", "town.xml", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.previous + " then " + c.served);
        fs::remove(kCityFeedFile);
        if (!c.previous.empty()) {
            fs::copy_file(fixture(c.previous), kCityFeedFile);
        }
        server.answer("ok", fixture(c.served));
        EXPECT_EQ(fetch(), c.reason);
        const fs::path expected = fixture(c.reason.empty() ? c.served : c.previous);
        EXPECT_EQ(fileBytes(kCityFeedFile), fileBytes(expected));
        EXPECT_TRUE(onlyTheFeedIsInData());
    }

    // The refused key's message names the key file the refresh read, as the player knows it.
    fs::copy_file(fixture("town.xml"), kCityFeedFile, fs::copy_options::overwrite_existing);
    writeFile("data/cle_du_joueur.txt", "cle\n");
    server.answer("ok", fixture("invalid_keys.xml"));
    FeedPaths paths;
    paths.key = "data/cle_du_joueur.txt";
    paths.keyShown = "~/jeux/cle_du_joueur.txt";
    const RefreshOutcome refused = fetchCityFeed(paths, original());
    EXPECT_EQ(said(refused), "ServerError invalid_keys");
    EXPECT_NE(words(refused, paths.keyShown).find(paths.keyShown), std::string::npos) << words(refused, paths.keyShown);
    EXPECT_EQ(server.requests().back(), "GET /xml/?k=cle HTTP/1.1") << "the key read where it is";
}

// Every request names the clock, its version and where its authors are, whatever the server.
TEST_F(FeedDownloadTest, EveryRequestSaysWhatAsks) {
    const std::string agent = std::string("Gloamwatch/") + kProgramVersion + " (+https://gloamwatch.github.io)";
    EXPECT_EQ(userAgent(), agent);
    withKey("cle\n");
    server.answer("500");
    fetchCityFeed(FeedPaths{}, original());
    server.answer("ok", workDir.previous / "tests/fixtures/myhordes/town_day5.xml");
    fetchCityFeed(FeedPaths{}, server.address());
    EXPECT_EQ(server.requestHeaders("User-Agent"), (std::vector<std::string>{agent, agent}));
}

// A good answer says how far the machine's clock is from the game's, the request's own time allowed
// for; an answer that brings no town, or no time, says nothing of it.
TEST_F(FeedDownloadTest, AGoodAnswerMeasuresTheMachinesClock) {
    useParisTime();
    withKey("cle\n");
    const auto served = [this](const std::string& datetime) {
        writeFile("served.xml", "<?xml version=\"1.0\"?>\n<hordes><headers><game days=\"5\" datetime=\"" + datetime +
                                    "\"/></headers><data><city city=\"Ici\"/></data></hordes>\n");
        server.answer("ok", workDir.dir / "served.xml");
        return fetchCityFeed(FeedPaths{}, server.address());
    };
    for (const long gameAhead : {0L, 95L, 600L, -3L * 3600, -2L * 24 * 3600}) {
        SCOPED_TRACE(gameAhead);
        const std::tm game = localTime(std::time(nullptr) + gameAhead);
        char datetime[32];
        std::strftime(datetime, sizeof datetime, "%Y-%m-%d %H:%M:%S", &game);
        const RefreshOutcome outcome = served(datetime);
        ASSERT_EQ(outcome.result, RefreshResult::Done);
        ASSERT_TRUE(outcome.machineClockAhead);
        EXPECT_NEAR(*outcome.machineClockAhead, -gameAhead, 2);
    }
    EXPECT_FALSE(served("bientôt").machineClockAhead);
    server.answer("ok", fixture("not_in_game.xml"));
    EXPECT_FALSE(fetchCityFeed(FeedPaths{}, server.address()).machineClockAhead);
    server.answer("500");
    EXPECT_FALSE(fetchCityFeed(FeedPaths{}, server.address()).machineClockAhead);
}

// Through the clock as a player runs it: the first answer showing the machine three minutes ahead
// of the game puts it on the panel; the next, showing the same, says nothing of it.
TEST_F(FeedDownloadTest, ThePanelSaysTheClocksDifferenceOnce) {
    useParisTime();
    withKey("cle\n");
    const std::tm game = localTime(std::time(nullptr) - 180);
    char datetime[32];
    std::strftime(datetime, sizeof datetime, "%Y-%m-%d %H:%M:%S", &game);
    writeFile("served.xml", std::string("<?xml version=\"1.0\"?>\n<hordes><headers><game days=\"5\" datetime=\"") +
                                datetime + "\"/></headers><data><city city=\"Ici\"/></data></hordes>\n");
    server.answer("ok", workDir.dir / "served.xml");
    auto state = startHeadless(onAPlainDay(14, 10, 5));
    serveFeedFrom(*state, server.address());
    showPanel(*state, PanelMode::City);
    const ClockDifference threeAhead{false, 3, 0};
    for (const std::optional<ClockDifference>& shown : {std::optional<ClockDifference>(threeAhead),
                                                        std::optional<ClockDifference>()}) {
        stepTestClock(state->clock, 11000);
        runTick(*state);
        if (!state->city.refreshing) {
            clickAt(*state, 600, 300);
        }
        ASSERT_TRUE(state->city.refreshing);
        ASSERT_TRUE(awaitRefresh(*state));
        EXPECT_EQ(lastResult(state->city), RefreshResult::Done);
        EXPECT_EQ(state->city.gameClock.shown, shown);
    }
    EXPECT_EQ(server.requests().size(), 2u);
    shutDown(*state);
}

TEST_F(FeedDownloadTest, WithoutAKeyToSendNothingIsAsked) {
    const std::string noKey = "NoKey";
    struct Case {
        std::string name;
        std::function<void()> make;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"missing", [] {}, noKey},
        {"empty", [] { writeFile(kApiKeyFile, ""); }, noKey},
        {"blank", [] { writeFile(kApiKeyFile, " \t\r\n"); }, noKey},
        {"directory", [] { fs::create_directory(kApiKeyFile); }, "UnreadableKey"},
        {"FIFO", [] { mkfifo(kApiKeyFile, 0600); }, "UnreadableKey"},
        {"device", [] { fs::create_symlink("/dev/zero", kApiKeyFile); }, "UnreadableKey"},
        {"dangling link", [this] { fs::create_symlink(workDir.dir / "ailleurs.txt", kApiKeyFile); },
         "UnreadableKey"},
    };
    withPreviousFeed();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(kApiKeyFile);
        c.make();
        std::string failure;
        EXPECT_TRUE(endsWithoutAWriter(kApiKeyFile, [&] { failure = fetch(); }));
        EXPECT_EQ(failure, c.reason);
        EXPECT_TRUE(server.requests().empty());
        EXPECT_EQ(fileBytes(kCityFeedFile), kPreviousFeed);
        EXPECT_TRUE(onlyTheFeedIsInData());
    }
    EXPECT_FALSE(fs::exists(workDir.dir / "ailleurs.txt")) << "a key file is never made through a link";

    if (geteuid() != 0) {  // root reads whatever the mode says
        fs::remove_all(kApiKeyFile);
        writeFile(kApiKeyFile, "cle\n");
        fs::permissions(kApiKeyFile, fs::perms::none);
        EXPECT_EQ(fetch(), "UnreadableKey");
        EXPECT_TRUE(server.requests().empty());
    }

    // A link to a key kept elsewhere is read like the key itself.
    fs::remove_all(kApiKeyFile);
    writeFile("cle_ailleurs.txt", "cle-liee\n");
    fs::create_symlink(workDir.dir / "cle_ailleurs.txt", kApiKeyFile);
    EXPECT_EQ(fetch(), "");
    EXPECT_EQ(server.requests(), std::vector<std::string>{"GET /xml/?k=cle-liee HTTP/1.1"});
}

TEST_F(FeedDownloadTest, AFifoInPlaceOfTheFeedIsNeitherWaitedOnNorKept) {
    withKey("cle\n");
    for (const char* served : {"horde_attacking.xml", "town.xml"}) {
        SCOPED_TRACE(served);
        fs::remove(kCityFeedFile);
        ASSERT_EQ(mkfifo(kCityFeedFile, 0600), 0);
        server.answer("ok", fixture(served));
        std::string failure = "not run";
        EXPECT_TRUE(endsWithoutAWriter(kCityFeedFile, [&] { failure = fetch(); }));
        // A FIFO holds no town, so even an error code takes its place.
        EXPECT_EQ(failure, "");
        EXPECT_TRUE(fs::is_regular_file(kCityFeedFile));
        EXPECT_EQ(fileBytes(kCityFeedFile), fileBytes(fixture(served)));
    }
}

TEST_F(FeedDownloadTest, ARefusedAddressIsNeverAsked) {
    withKey("cle\n");
    withPreviousFeed();
    const std::string port = std::to_string(server.port);
    // Each would reach the test's server if it were let through.
    for (const std::string& address :
         {"127.0.0.1:" + port, "localhost:" + port, "http:/127.0.0.1:" + port, "http:127.0.0.1:" + port,
          "http://127.0.0.1:" + port + "/?x=", "http://127.0.0.1:" + port + "#", "ftp://127.0.0.1:" + port,
          std::string("http://"), "http:///127.0.0.1:" + port}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(said(fetchCityFeed(FeedPaths{}, address)), "BadAddress");
        EXPECT_TRUE(server.requests().empty());
        EXPECT_EQ(fileBytes(kCityFeedFile), kPreviousFeed);
    }
}

TEST(FeedAddressTest, TheKeyTravelsInClearOnlyToThisMachine) {
    struct Case {
        std::string address;
        bool allowed;
    };
    const Case cases[] = {
        {"https://www.hordes.fr", true},
        {"HTTPS://www.hordes.fr", true},
        {"https://www.hordes.fr:8443", true},
        {"https://myhordes.eu", true},
        {"https://myhordes.de/", true},
        {"https://www.hordes.fr/xml", true},
        {"https://www.hordes.fr/xml/", true},
        {"http://127.0.0.1:8080/xml", true},
        {"https://127.0.0.1:4443", true},
        {"http://127.0.0.1:8080", true},
        {"http://127.45.6.7", true},
        {"http://localhost:8080", true},
        {"http://LocalHost", true},
        {"http://[::1]:8080", true},
        {"http://[0:0:0:0:0:0:0:1]", true},
        {"http://joueur@127.0.0.1:8080", true},
        // Spelled otherwise, the same loopback address as libcurl will connect to it.
        {"http://127.1:8080", true},
        // In clear to another machine.
        {"http://www.hordes.fr", false},
        {"http://192.168.1.10:8080", false},
        {"http://10.0.0.1", false},
        {"http://[::2]", false},
        {"http://128.0.0.1", false},
        {"http://127.0.0.1.example.org", false},
        {"http://localhost.example.org", false},
        {"http://127.0.0.1@www.example.org", false},
        // libcurl reads the host after the backslash.
        {"http://127.0.0.1\\@www.example.org", false},
        // No scheme, no host, or a scheme other than the web's.
        {"", false},
        {"www.example.org", false},
        {"127.0.0.1:8080", false},
        {"localhost:8080", false},
        {"http://", false},
        {"https://", false},
        {"http:///xml", false},
        {"http:/127.0.0.1", false},
        {"http:127.0.0.1", false},
        {"http://:8080", false},
        {"ftp://127.0.0.1", false},
        {"file:///tmp/city_fr.xml", false},
        {"gopher://127.0.0.1", false},
        // A path that is neither none (MyHordes) nor /xml (the original format).
        {"https://miroir.example/hordes", false},
        {"https://www.hordes.fr/xml/?k=", false},
        {"https://www.hordes.fr/XML", false},
        {"https://www.hordes.fr/xml/town", false},
        {"https://myhordes.eu/api/x/v2/xml/town", false},
        {"http://www.hordes.fr/xml", false},
        // Not an address the feed's path can follow.
        {"https://www.hordes.fr?x=1", false},
        {"https://www.hordes.fr#ancre", false},
        {"https://www hordes.fr", false},
        {"https://www.hordes.fr\n", false},
        {"http://127.0.0.1:99999", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(feedAddressAllowed(c.address), c.allowed);
        // The settings page's look, from the text alone in the clock's process, takes the same.
        EXPECT_EQ(feedAddressAccepted(c.address), c.allowed);
    }
}

// The worker judges an answer before it replaces the file: a hostile one refused leaves the last
// good town byte for byte; one whose texts are cut is a town like another, and what is read of it
// again is held to the same bounds.
TEST_F(FeedDownloadTest, AHostileAnswerIsJudgedBeforeItCanReplaceTheTown) {
    withKey("cle\n");
    for (const HostileFeed& feed : hostileFeeds()) {
        SCOPED_TRACE(feed.name);
        withPreviousFeed();
        const fs::path answer = workDir.dir / "answer.xml";
        writeFile(answer, feed.bytes);
        server.answer("ok", answer);
        const RefreshOutcome outcome = fetchCityFeed(FeedPaths{}, original());
        const bool errorCode = feed.bytes.find("<error code=") != std::string::npos;
        if (feed.refusal != FeedFault::None || errorCode) {
            const RefreshResult expected = feed.refusal == FeedFault::Entities ? RefreshResult::Entities
                                           : errorCode                          ? RefreshResult::ServerError
                                                                                : RefreshResult::Unexpected;
            EXPECT_EQ(outcome.result, expected);
            EXPECT_LE(outcome.serverCode.size(), kMaxErrorCodeCharacters);
            EXPECT_EQ(fileBytes(kCityFeedFile), kPreviousFeed);
        } else {
            EXPECT_EQ(outcome.result, RefreshResult::Done);
            const TownRead saved = readTownFacts(kCityFeedFile);
            ASSERT_EQ(saved.facts.status, TownStatus::Ready);
            EXPECT_LE(saved.facts.town->size(), kMaxTownNameCharacters);
        }
    }
    EXPECT_EQ(words(RefreshResult::Entities), "réponse refusée (entités XML)");
}

// A proxy of the player's environment carries https, which it cannot read; this machine is asked
// directly, and plain http, the key in clear, never goes through a proxy.
TEST(FeedAddressTest, OnlyHttpsAwayFromThisMachineMayGoThroughAProxy) {
    const std::pair<const char*, bool> cases[] = {
        {"https://myhordes.eu", false},        {"https://www.hordes.fr/xml", false},
        {"http://127.0.0.1:8080", true},       {"http://localhost/xml", true},
        {"http://[::1]:8080", true},           {"https://127.0.0.1:8443", true},
        {"https://LOCALHOST", true},
    };
    for (const auto& [address, direct] : cases) {
        SCOPED_TRACE(address);
        const std::optional<FeedRequest> request = feedRequest(address, "cle", "");
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->direct, direct);
    }
}

TEST(FeedTlsTest, ASelfSignedCertificateIsRefused) {
    ScopedWorkDir workDir;
    FeedServer server(workDir.previous, workDir.dir / "server", workDir.previous / "tests/fixtures/city/town.xml",
                      120, true);
    ASSERT_NE(server.port, 0) << "the HTTPS feed server did not start (is openssl there?)";
    writeFile(kApiKeyFile, "cle-secrete\n");
    writeFile(kCityFeedFile, kPreviousFeed);
    EXPECT_EQ(server.address().rfind("https://127.0.0.1:", 0), 0u);
    EXPECT_EQ(said(fetchCityFeed(FeedPaths{}, server.address())), "Certificate");
    EXPECT_TRUE(server.requests().empty()) << "no request line crosses a refused handshake";
    EXPECT_EQ(fileBytes(kCityFeedFile), kPreviousFeed);
    EXPECT_FALSE(temporaryLeftBeside(kCityFeedFile));
}

// The file is read and made where it is, and named as the player knows it.
TEST(ApiKeyTest, TheMessageNamesTheKeyFileAsItWasShown) {
    ScopedWorkDir workDir;
    EXPECT_EQ(words(readApiKey("data/cle.txt").failure, "~/jeux/cle.txt"), "collez la «\u00a0clé d'API\u00a0» (réglages du jeu) dans ~/jeux/cle.txt");
    EXPECT_TRUE(fs::exists("data/cle.txt"));
    EXPECT_EQ(words(readApiKey("data/cle.txt").failure, "~/jeux/cle.txt"), "collez la «\u00a0clé d'API\u00a0» (réglages du jeu) dans ~/jeux/cle.txt")
        << "an empty key file";
    EXPECT_EQ(words(readApiKey("data/cle.txt").failure, "data/cle.txt"), "collez la «\u00a0clé d'API\u00a0» (réglages du jeu) dans data/cle.txt");
    EXPECT_EQ(words(readApiKey("data/perdu/cle.txt").failure, "data/perdu/cle.txt"), "dossier data/perdu absent, libérez sa place puis relancez");
}

// Every way a refresh can fail, as the bracket "[Échec de l'actualisation : …]" quotes it: a piece
// of a French sentence. A server that failed or could not answer tells the player to try again
// later, or until when the clock waits.
TEST(RefreshWordsTest, EveryFailureReadsAsAPieceOfTheBracketsSentence) {
    const std::string key = "~/.local/share/gloamwatch/apikey_fr.txt";
    const time_t now = onAPlainDay(14, 0, 0);
    const std::string later = ", réessayez plus tard";
    for (const RefreshOutcome& outcome : everyFailedRefresh()) {
        std::string text = words(outcome, key);
        SCOPED_TRACE(text);
        if (waitedOn(outcome)) {
            text = pausedFailure(text, now + 600, now);
            EXPECT_NE(text.find("prochaine demande à 14:10"), std::string::npos);
        }
        const RefreshResult result = outcome.result;
        const bool serverFailed = result == RefreshResult::TimedOut || result == RefreshResult::Unexpected ||
                                  result == RefreshResult::EmptyAnswer || result == RefreshResult::TooLarge ||
                                  result == RefreshResult::NetworkError ||
                                  (result == RefreshResult::HttpError && outcome.httpStatus >= 500);
        if (serverFailed) {
            EXPECT_EQ(text.size() - text.rfind(later), later.size());
        }
    }
}

}  // namespace

// The machine's clock against the game's: the game wrote its time, to the second below, at some
// instant between the request's start and its answer's end; only what lies outside is a difference.
TEST(ClockDifferenceTest, TheRequestsOwnTimeIsAllowedFor) {
    const time_t sent = 1'000'000;
    struct Case {
        time_t game, answered;
        std::optional<long> ahead;
    };
    const Case cases[] = {
        {sent, sent, 0L},
        {sent - 1, sent, 0L},        // written a moment before the second turned
        {sent - 2, sent, 1L},
        {sent + 5, sent + 5, 0L},    // within a slow request
        {sent + 6, sent + 5, -1L},
        {sent - 181, sent + 3, 180L},
        {sent + 200, sent + 20, -180L},
        {sent, sent - 1, std::nullopt},  // the machine's clock went back meanwhile
    };
    for (const Case& c : cases) {
        EXPECT_EQ(machineClockAhead(c.game, sent, c.answered), c.ahead) << c.game - sent << " " << c.answered - sent;
    }
}

// In the unit a player would say, ahead or behind.
TEST(ClockDifferenceTest, TheLineSaysHowFarInTheGamesWords) {
    const std::string nb = "\u00a0";
    const std::pair<long, std::string> cases[] = {
        {91, "avance de 2" + nb + "min"},
        {-180, "retarde de 3" + nb + "min"},
        {-3569, "retarde de 59" + nb + "min"},
        {3600, "avance de 1" + nb + "h"},
        {2 * 3600 + 5 * 60 + 10, "avance de 2" + nb + "h" + nb + "05"},
        {-(23 * 3600 + 59 * 60), "retarde de 23" + nb + "h" + nb + "59"},
        {26 * 3600, "avance de 1" + nb + "jour"},
        {-3 * 24 * 3600, "retarde de 3" + nb + "jours"},
    };
    for (const auto& [ahead, words] : cases) {
        EXPECT_EQ(clockDifferenceLine(ahead), "L'horloge de cet ordinateur " + words + " sur celle du jeu") << ahead;
    }
}

// Said after the answer that showed it, not again while the answers show the same; again once it
// changed, or went away and came back. An answer that measured nothing leaves nothing shown.
TEST(ClockDifferenceTest, EachDifferenceIsSaidOnce) {
    struct Step {
        std::optional<long> ahead;
        std::optional<ClockDifference> shown;
    };
    const ClockDifference threeBehind{true, 3, 0};
    const std::nullopt_t none = std::nullopt;
    const Step steps[] = {
        {-180, threeBehind}, {-175, none}, {std::nullopt, none}, {-185, none},
        {-300, ClockDifference{true, 5, 0}}, {-180, threeBehind},
        {90, none}, {-90, none}, {-180, threeBehind}, {-180, none},
        {91, ClockDifference{false, 2, 0}},
        // Two days and a half, then a little more: the same in whole days, not said again.
        {-(2 * 86400 + 11 * 3600), ClockDifference{true, 0, 2}}, {-(2 * 86400 + 11 * 3600 + 600), none},
    };
    GameClockNote note;
    int i = 0;
    for (const Step& step : steps) {
        noteClockDifference(note, step.ahead);
        EXPECT_EQ(note.shown, step.shown) << "step " << i++;
    }
}
