// Replays fuzz inputs through LLVMFuzzerTestOneInput without libFuzzer: every file named on the
// command line, and every file of every directory named there. A failing input aborts.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool replayFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << path << '\n';
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    size_t count = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path root = argv[i];
        std::error_code error;
        if (std::filesystem::is_directory(root, error)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(root))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end()); // a stable order makes a failure easy to find again
            for (const auto& file : files) {
                ok = replayFile(file) && ok;
                ++count;
            }
        } else {
            ok = replayFile(root) && ok;
            ++count;
        }
    }
    std::cout << "replayed " << count << " inputs\n";
    if (count == 0) {
        std::cerr << "no inputs\n";
        return 1;
    }
    return ok ? 0 : 1;
}
