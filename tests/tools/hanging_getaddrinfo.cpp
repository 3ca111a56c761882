// Preloaded into the clock by the tests: a name server that does not answer. Every getaddrinfo
// call is written to the file GW_RESOLVER_LOG names, then held for GW_RESOLVER_HANG seconds (60 when
// unset) before it fails as a lookup that found nothing.
#include <netdb.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern "C" int getaddrinfo(const char* node, const char*, const struct addrinfo*, struct addrinfo** result) {
    if (const char* log = std::getenv("GW_RESOLVER_LOG")) {
        if (FILE* file = std::fopen(log, "a")) {
            std::fprintf(file, "%s\n", node != nullptr ? node : "");
            std::fclose(file);
        }
    }
    const char* hang = std::getenv("GW_RESOLVER_HANG");
    sleep(hang != nullptr ? static_cast<unsigned>(std::atoi(hang)) : 60u);
    *result = nullptr;
    return EAI_NONAME;
}
