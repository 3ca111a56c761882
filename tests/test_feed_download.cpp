// Refreshing the feed against a real HTTP server on the loopback, started by each test.
#include "city/feed_download.h"

#include "feed_server.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string fileBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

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
        city.feedBaseAddress = server.address();
    }
    void withKey(const std::string& key) const { writeFile(kApiKeyFile, key); }
    void withPreviousFeed() const { writeFile(kCityFeedFile, kPreviousFeed); }
    bool onlyTheFeedIsInData() const {
        for (const auto& entry : fs::directory_iterator("data")) {
            const std::string name = entry.path().filename().string();
            if (name != "city_fr.xml" && name != "apikey_fr.txt") {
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
    EXPECT_EQ(city.refreshFailure, "");
    EXPECT_TRUE(onlyTheFeedIsInData());
}

TEST_F(FeedDownloadTest, AMissingKeyFileIsCreatedForItsOwnerAlone) {
    refreshCityFeed(city);
    EXPECT_EQ(server.requests(), std::vector<std::string>{"GET /xml/?k= HTTP/1.1"});
    ASSERT_TRUE(fs::exists(kApiKeyFile));
    EXPECT_EQ(fs::file_size(kApiKeyFile), 0u);
    struct stat info {};
    ASSERT_EQ(stat(kApiKeyFile, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(city.refreshFailure, "");
}

TEST_F(FeedDownloadTest, AFailedDownloadKeepsThePreviousFeedWhole) {
    struct Case {
        std::string mode;
        std::string reason;
    };
    const Case cases[] = {
        {"500", "erreur HTTP 500"},
        {"404", "erreur HTTP 404"},
        {"503", "erreur HTTP 503"},
        {"huge", "réponse trop grande"},
        {"huge-unsized", "réponse trop grande"},
        {"partial", "erreur réseau"},
        {"hang", "délai dépassé"},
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
        EXPECT_EQ(city.refreshFailure, c.reason);
        EXPECT_EQ(fileBytes(kCityFeedFile), kPreviousFeed);
        EXPECT_EQ(server.requests().size(), attempts);
        EXPECT_TRUE(onlyTheFeedIsInData());
    }

    server.answer("ok");
    refreshCityFeed(city, quick);
    EXPECT_EQ(city.refreshFailure, "") << "a good refresh forgets the last failure";
    EXPECT_EQ(fileBytes(kCityFeedFile), fileBytes(townFixture));
}

TEST_F(FeedDownloadTest, ABodyMayReachTheLimitButNotPassIt) {
    const long size = static_cast<long>(fs::file_size(townFixture));
    for (const char* mode : {"ok", "ok-unsized"}) {
        SCOPED_TRACE(mode);
        server.answer(mode);
        withPreviousFeed();
        DownloadLimits limits;
        limits.maxBytes = size - 1;
        refreshCityFeed(city, limits);
        EXPECT_EQ(city.refreshFailure, "réponse trop grande");
        EXPECT_EQ(fileBytes(kCityFeedFile), kPreviousFeed);

        limits.maxBytes = size;
        refreshCityFeed(city, limits);
        EXPECT_EQ(city.refreshFailure, "");
        EXPECT_EQ(fileBytes(kCityFeedFile), fileBytes(townFixture));
    }
}

TEST_F(FeedDownloadTest, AServerThatIsNotThereIsUnreachable) {
    withPreviousFeed();
    city.feedBaseAddress = "http://127.0.0.1:" + std::to_string(closedPort());
    refreshCityFeed(city);
    EXPECT_EQ(city.refreshFailure, "serveur injoignable");
    EXPECT_EQ(fileBytes(kCityFeedFile), kPreviousFeed);
}

TEST_F(FeedDownloadTest, OnlyTheWebIsFetched) {
    withPreviousFeed();
    writeFile("data/elsewhere.xml", "<hordes/>");
    city.feedBaseAddress = "file://" + (workDir.dir / "data/elsewhere.xml").string() + "#";
    refreshCityFeed(city);
    EXPECT_EQ(city.refreshFailure, "erreur réseau");
    EXPECT_EQ(fileBytes(kCityFeedFile), kPreviousFeed);
}

TEST_F(FeedDownloadTest, AMissingDataFolderIsAFailureNotACrash) {
    fs::remove_all("data");
    refreshCityFeed(city);
    EXPECT_EQ(city.refreshFailure, "dossier data/ inaccessible");
    EXPECT_TRUE(server.requests().empty()) << "nothing is fetched that could not be kept";
    EXPECT_FALSE(fs::exists("data"));
}

TEST_F(FeedDownloadTest, AFeedThatCannotBeReplacedIsAFailure) {
    fs::create_directory(kCityFeedFile);
    refreshCityFeed(city);
    EXPECT_EQ(city.refreshFailure, "dossier data/ inaccessible");
    EXPECT_TRUE(fs::is_directory(kCityFeedFile));
    EXPECT_FALSE(fs::exists("data/city_fr.xml.tmp"));
}

TEST_F(FeedDownloadTest, AStaleTemporaryIsReplacedNotFollowed) {
    writeFile("victim.txt", "intact");
    fs::create_symlink(workDir.dir / "victim.txt", "data/city_fr.xml.tmp");
    refreshCityFeed(city);
    EXPECT_EQ(city.refreshFailure, "");
    EXPECT_EQ(fileBytes("victim.txt"), "intact");
    EXPECT_EQ(fileBytes(kCityFeedFile), fileBytes(townFixture));
    EXPECT_FALSE(fs::exists("data/city_fr.xml.tmp"));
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
        EXPECT_EQ(readApiKey(), c.key);
        EXPECT_EQ(fileBytes(kApiKeyFile), c.file) << "the key file is only read";
    }
}

TEST(FeedAddressTest, TheAddressFileNamesAnotherServer) {
    ScopedWorkDir workDir;
    EXPECT_EQ(readFeedBaseAddress(kFeedAddressFile), "https://www.hordes.fr");
    struct Case {
        std::string file;
        std::string address;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080\n", "http://127.0.0.1:8080"},
        {"  http://127.0.0.1:8080/ \r\nhttp://ailleurs\n", "http://127.0.0.1:8080"},
        {"https://miroir.example/hordes", "https://miroir.example/hordes"},
        {"\nhttp://ailleurs\n", "https://www.hordes.fr"},
        {"", "https://www.hordes.fr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeFile(kFeedAddressFile, c.file);
        EXPECT_EQ(readFeedBaseAddress(kFeedAddressFile), c.address);
    }
}

}  // namespace
