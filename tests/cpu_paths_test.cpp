// The paths this CPU implies, read from the CPU itself rather than from the code under test.
#include <gtest/gtest.h>

#include "factoring/factoring.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

using factoring::Path;

#if defined(__x86_64__) || defined(__i386__)
// Whether the CPU has AVX2 and the operating system saves the YMM registers (XGETBV reports
// both the XMM and the YMM state enabled).
bool cpu_has_avx2() {
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & bit_OSXSAVE) == 0 ||
        (ecx & bit_AVX) == 0) {
        return false;
    }
    unsigned xcr0 = 0;
    unsigned xcr0_high = 0;
    __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0_high) : "c"(0));
    if ((xcr0 & 0x6U) != 0x6U) {
        return false;
    }
    return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && (ebx & bit_AVX2) != 0;
}
#endif

// GCC and clang build the AVX2 path for every x86 target, and NEON for every AArch64 one.
TEST(CpuPaths, TheCpuDecidesWhichPathsRunAndWhichIsChosen) {
    EXPECT_TRUE(factoring::path_runs_here(Path::portable));
#if defined(__x86_64__) || defined(__i386__)
    const bool avx2 = cpu_has_avx2();
    RecordProperty("cpu_has_avx2", avx2 ? "yes" : "no");
    EXPECT_EQ(factoring::path_runs_here(Path::avx2), avx2);
    EXPECT_FALSE(factoring::path_runs_here(Path::neon));
    EXPECT_EQ(factoring::chosen_path(), avx2 ? Path::avx2 : Path::portable);
#elif defined(__aarch64__)
    EXPECT_TRUE(factoring::path_runs_here(Path::neon));
    EXPECT_FALSE(factoring::path_runs_here(Path::avx2));
    EXPECT_EQ(factoring::chosen_path(), Path::neon);
#else
    EXPECT_FALSE(factoring::path_runs_here(Path::avx2));
    EXPECT_FALSE(factoring::path_runs_here(Path::neon));
    EXPECT_EQ(factoring::chosen_path(), Path::portable);
#endif
}

}  // namespace
