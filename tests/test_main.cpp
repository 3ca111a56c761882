// The tests run headless: SDL's dummy video and audio drivers unless the caller chose others.
//
// They run in a folder of their own that shows every file of the repository but its data/, which
// is empty there: the player's files a developer keeps in data/ (a key, a town, settings, as
// ./run.sh leaves them) change no result, and no test writes into them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

struct RepositoryView {
    fs::path repository = fs::current_path();
    fs::path view;

    RepositoryView() {
        std::string pattern = (fs::temp_directory_path() / "gloamwatch-tests-XXXXXX").string();
        view = mkdtemp(pattern.data());
        for (const fs::directory_entry& entry : fs::directory_iterator(repository)) {
            const fs::path name = entry.path().filename();
            if (name != "data") {
                fs::create_symlink(entry.path(), view / name);
            }
        }
        fs::create_directory(view / "data");
        fs::current_path(view);
    }
    ~RepositoryView() {
        fs::current_path(repository);
        std::error_code ignored;
        // The links go, never what they point to.
        fs::remove_all(view, ignored);
    }
    RepositoryView(const RepositoryView&) = delete;
    RepositoryView& operator=(const RepositoryView&) = delete;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    const RepositoryView view;
    return RUN_ALL_TESTS();
}
