// Replays the seed corpus and every input kept from a fuzzing finding
// through a fuzz target, so the normal and sanitizer test suites check them
// on every run. A broken invariant aborts, which fails the test.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace
{
std::vector<std::filesystem::path> Inputs()
{
    const std::filesystem::path root = std::filesystem::path(VXB_SOURCE_DIR) / "tests" / "fuzz";
    std::vector<std::filesystem::path> inputs;
    for (const char* folder : {"corpus", "regressions"})
    {
        const std::filesystem::path dir = root / folder / VXB_FUZZ_TARGET;
        if (!std::filesystem::is_directory(dir))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
        {
            if (entry.is_regular_file())
                inputs.push_back(entry.path());
        }
    }
    return inputs;
}
}

TEST(FuzzReplay, KeptInputsKeepTheInvariants)
{
    static bool initialized = false;
    if (!initialized && LLVMFuzzerInitialize)
    {
        int argc = 0;
        char** argv = nullptr;
        LLVMFuzzerInitialize(&argc, &argv);
    }
    initialized = true;
    const std::vector<std::filesystem::path> inputs = Inputs();
    ASSERT_FALSE(inputs.empty());
    for (const std::filesystem::path& path : inputs)
    {
        SCOPED_TRACE(path.string());
        std::ifstream in(path, std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), 0);
    }
}
