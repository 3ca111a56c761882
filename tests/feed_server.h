// tests/e2e/feed_server.py on a free loopback port, for the tests that refresh the feed.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// Serves the given feed; its port, request log and control file are in serverDir. It stops by
// itself after lifetimeSeconds, so that a test that dies leaves nothing listening for long. With
// tls, it speaks HTTPS with a self-signed certificate that a checking client refuses.
struct FeedServer {
    std::filesystem::path dir;
    bool tls = false;
    pid_t pid = -1;
    int port = 0;  // 0 when the server did not start

    FeedServer(const std::filesystem::path& repository, const std::filesystem::path& serverDir,
               const std::filesystem::path& feed, int lifetimeSeconds = 120, bool withTls = false)
        : dir(serverDir), tls(withTls) {
        std::filesystem::create_directories(dir);
        const std::string script = (repository / "tests/e2e/feed_server.py").string();
        const std::string portFile = (dir / "port").string();
        const std::string log = (dir / "requests.log").string();
        const std::string control = (dir / "control").string();
        const std::string feedPath = feed.string();
        const std::string lifetime = std::to_string(lifetimeSeconds);
        const std::string tlsDir = (dir / "tls").string();
        std::vector<const char*> argv = {"python3",   script.c_str(),   "--port-file", portFile.c_str(),
                                         "--log",     log.c_str(),      "--control",   control.c_str(),
                                         "--feed",    feedPath.c_str(), "--lifetime",  lifetime.c_str()};
        if (tls) {
            argv.insert(argv.end(), {"--tls", tlsDir.c_str()});
        }
        argv.push_back(nullptr);
        if (posix_spawnp(&pid, "python3", nullptr, nullptr, const_cast<char**>(argv.data()), environ) != 0) {
            pid = -1;
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline && port == 0) {
            std::ifstream(portFile) >> port;
            if (port == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }
    ~FeedServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    FeedServer(const FeedServer&) = delete;
    FeedServer& operator=(const FeedServer&) = delete;

    std::string address() const {
        return (tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port);
    }

    // How the next requests are answered: "ok", an HTTP status, "hang", "huge"... (see the script),
    // with the body file that follows when there is one, and headers ("Retry-After: 60") added.
    void answer(const std::string& mode, const std::filesystem::path& body = {},
                const std::vector<std::string>& headers = {}) const {
        std::ofstream control(dir / "control", std::ios::binary | std::ios::trunc);
        control << mode;
        if (!body.empty()) {
            control << " " << body.string();
        }
        control << "\n";
        for (const std::string& header : headers) {
            control << header << "\n";
        }
    }

    // The value of one header in each request received so far, in order; "" where it was absent.
    std::vector<std::string> requestHeaders(const std::string& name) const {
        std::vector<std::string> values;
        std::ifstream log(dir / "requests.log.headers");
        std::string value;
        const std::string start = name + ": ";
        for (std::string line; std::getline(log, line);) {
            if (line == "--") {
                values.push_back(value);
                value.clear();
            } else if (line.size() >= start.size() &&
                       std::equal(start.begin(), start.end(), line.begin(),
                                  [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
                value = line.substr(start.size());
            }
        }
        return values;
    }

    // The request line of every request received so far, in order.
    std::vector<std::string> requests() const {
        std::vector<std::string> lines;
        std::ifstream log(dir / "requests.log");
        for (std::string line; std::getline(log, line);) {
            lines.push_back(line);
        }
        return lines;
    }
};
